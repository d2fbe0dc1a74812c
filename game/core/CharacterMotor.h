#pragma once
#include <glm/glm.hpp>

#include "engine/assets/TypeRegistry.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class Rigidbody2D;
}

namespace ru::tovrik::game {

// Moves a 2D body toward a goal direction at `speed`, easing its velocity there over
// accelerationDuration (critically damped). Fed by PlayerInput's axis events.
class CharacterMotor : public engine::Behaviour {
 public:
  float speed = 0.0f;
  float accelerationDuration = 0.0f;

  // The goal direction (normalised every frame).
  void Move(const glm::vec2& direction) { _goalVelocity = direction; }
  void MoveHorizontal(float amount) { _goalVelocity.x = amount; }
  void MoveVertical(float amount) { _goalVelocity.y = amount; }
  const glm::vec2& goalVelocity() const { return _goalVelocity; }

  template <class V>
  void Visit(V& v) {
    v("speed", speed);
    v("accelerationDuration", accelerationDuration);
  }
  static void Actions(engine::ActionTable<CharacterMotor>& t) {
    t("MoveHorizontal", &CharacterMotor::MoveHorizontal);
    t("MoveVertical", &CharacterMotor::MoveVertical);
  }
  void Start() override;
  void Update() override;

 private:
  engine::Ref<engine::Rigidbody2D> _rb;
  glm::vec2 _goalVelocity{0.0f};
  glm::vec2 _currentVelocityRef{0.0f};
};

}  // namespace ru::tovrik::game
