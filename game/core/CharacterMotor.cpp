/*
 * Eases the sibling Rigidbody2D's velocity each frame toward the stored goal direction times
 * speed.
 */
#include "game/core/CharacterMotor.h"

#include "engine/core/Time.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "game/core/utils/MathUtils.h"

namespace ru::tovrik::game {

void CharacterMotor::Start() { _rb = GetComponent<engine::Rigidbody2D>(); }

void CharacterMotor::Update() {
  if (!_rb) return;
  float length = glm::length(_goalVelocity);
  // Lengths up to 1e-5 count as no input, which avoids a division by zero; (3, 4) at speed 10
  // gives (6, 8).
  glm::vec2 goal = length > 1e-5f ? _goalVelocity / length * speed : glm::vec2(0.0f);
  _rb->SetVelocity(MathUtils::SmoothDamp(_rb->velocity(), goal, _currentVelocityRef, accelerationDuration,
                                         engine::Time::deltaTime()));
}

}  // namespace ru::tovrik::game

ENGINE_REGISTER_COMPONENT(ru::tovrik::game::CharacterMotor, "CharacterMotor");
