/*
 * Snaps the z angle so that local up follows the body's velocity: moving up gives 0, moving left
 * gives 90. Without a body, or when too slow, the last rotation stays.
 */
#include "game/core/utils/LookAlongVelocity.h"

#include "engine/core/Node.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "game/core/utils/MathUtils.h"

namespace ru::tovrik::game {

void LookAlongVelocity::Update() {
  if (!rigidbody) return;
  glm::vec2 velocity = rigidbody->velocity();
  if (glm::length(velocity) < minVelocity) return;
  glm::vec3 euler = node()->eulerAngles();
  euler.z = MathUtils::SignedAngle(glm::vec2(0.0f, 1.0f), velocity);
  node()->SetEulerAngles(euler);
}

}  // namespace ru::tovrik::game

ENGINE_REGISTER_COMPONENT(ru::tovrik::game::LookAlongVelocity, "LookAlongVelocity");
