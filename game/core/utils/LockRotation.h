#pragma once
#include <glm/gtc/quaternion.hpp>

#include "engine/assets/TypeRegistry.h"
#include "engine/core/Behaviour.h"

namespace ru::tovrik::game {

// Holds its object's world rotation at the parent's local rotation taken when it was created.
class LockRotation : public engine::Behaviour {
 public:
  template <class V>
  void Visit(V& v) {}
  void Awake() override;
  void Update() override;

 private:
  glm::quat _startRotation{1.0f, 0.0f, 0.0f, 0.0f};
};

}  // namespace ru::tovrik::game
