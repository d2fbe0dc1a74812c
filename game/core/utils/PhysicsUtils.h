#pragma once
#include <glm/glm.hpp>

namespace engine {
class Rigidbody;
}

namespace ru::tovrik::game {

// Physics formulas.
class PhysicsUtils {
 public:
  // 1/2 x mass of rb x |velocity|^2.
  static float KineticEnergy(const engine::Rigidbody* rb, const glm::vec3& velocity);
  // The kinetic energy of the body at its own velocity.
  static float KineticEnergy(const engine::Rigidbody* rb);
};

}  // namespace ru::tovrik::game
