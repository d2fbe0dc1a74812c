/*
 * Rescales the object from its body's speed, relative to the scale captured in Start.
 */
#include "game/core/utils/ScaleByVelocity.h"

#include "engine/core/Node.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "game/core/utils/MathUtils.h"

namespace ru::tovrik::game {

void ScaleByVelocity::Start() {
  glm::vec3 s = node()->localScale();
  _startScale = glm::vec2(s.x, s.y);
}

void ScaleByVelocity::Update() {
  if (!rigidbody) return;
  float speed = glm::length(rigidbody->velocity());
  if (MathUtils::Approximately(speed, 0.0f)) return;
  float k = speed * strength + bias;
  if (k == 0.0f) return;
  // The product of k and m stays equal to the start scale's length: for (1, 1) and k = 2, m is
  // about 0.71. A zero k is rejected above because of this division.
  float m = glm::length(_startScale) / k;
  node()->SetLocalScale(axis == Axis::Y ? glm::vec3(m, k, 1.0f) : glm::vec3(k, m, 1.0f));
}

}  // namespace ru::tovrik::game

ENGINE_REGISTER_COMPONENT(ru::tovrik::game::ScaleByVelocity, "ScaleByVelocity");
