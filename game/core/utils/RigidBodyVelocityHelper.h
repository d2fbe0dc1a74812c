#pragma once
#include <glm/glm.hpp>

#include "engine/assets/TypeRegistry.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class Rigidbody;
}

namespace ru::tovrik::game {

// Remembers a body's velocity before each physics step, so contact handlers can read the speed it hit
// with (the step's own contacts have already changed the current velocity).
class RigidBodyVelocityHelper : public engine::Behaviour {
 public:
  const glm::vec3& PrevVelocity() const { return _prevVelocity; }

  template <class V>
  void Visit(V& v) {}
  void Awake() override;
  void FixedUpdate() override;

 private:
  engine::Ref<engine::Rigidbody> _rigidBody;
  glm::vec3 _prevVelocity{0.0f};
};

}  // namespace ru::tovrik::game
