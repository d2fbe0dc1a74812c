/*
 * Eases the z angle toward the heading computed from the measured velocity, with local up as the
 * front: moving right gives -90 degrees.
 */
#include "game/core/utils/LookAlongDirection2.h"

#include "engine/core/Node.h"
#include "game/core/utils/MathUtils.h"

namespace ru::tovrik::game {

void LookAlongDirection2::React() {
  if (glm::length(_velocity) >= MinVelocity)
    _nextAngle = MathUtils::SignedAngle(glm::vec2(0.0f, 1.0f), glm::vec2(_velocity.x, _velocity.y));
  glm::vec3 euler = node()->eulerAngles();
  if (MathUtils::Approximately(MathUtils::DeltaAngle(euler.z, _nextAngle), 0.0f)) return;
  // Each step halves the remaining angle: from 0 toward 90 it reaches 45, then 67.5.
  euler.z = MathUtils::LerpAngle(euler.z, _nextAngle, 0.5f);
  node()->SetEulerAngles(euler);
}

}  // namespace ru::tovrik::game

ENGINE_REGISTER_COMPONENT(ru::tovrik::game::LookAlongDirection2, "LookAlongDirection2");
