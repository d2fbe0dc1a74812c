/*
 * Velocity is position change over the fixed step, passed to React through the shared _velocity.
 */
#include "game/core/utils/BaseLookAlongDirection.h"

#include "engine/core/Node.h"
#include "engine/core/Time.h"

namespace ru::tovrik::game {

void BaseLookAlongDirection::OnEnable() {
  // The starting position is taken afresh, so the first measurement is zero and movement while
  // disabled is not counted.
  _previous = node()->position();
  Measure();
}

void BaseLookAlongDirection::FixedUpdate() { Measure(); }

void BaseLookAlongDirection::Measure() {
  glm::vec3 position = node()->position();
  float step = engine::Time::fixedDeltaTime();
  _velocity = step > 0.0f ? (position - _previous) / step : glm::vec3(0.0f);
  _previous = position;
  React();
}

}  // namespace ru::tovrik::game
