/*
 * Uses the dot product as squared speed: mass 2 at speed 3 gives 9. The body pointer must not be
 * null.
 */
#include "game/core/utils/PhysicsUtils.h"

#include "engine/physics/Rigidbody.h"

namespace ru::tovrik::game {

float PhysicsUtils::KineticEnergy(const engine::Rigidbody* rb, const glm::vec3& velocity) {
  return 0.5f * rb->mass() * glm::dot(velocity, velocity);
}

float PhysicsUtils::KineticEnergy(const engine::Rigidbody* rb) { return KineticEnergy(rb, rb->velocity()); }

}  // namespace ru::tovrik::game
