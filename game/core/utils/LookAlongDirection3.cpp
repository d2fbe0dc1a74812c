#include "game/core/utils/LookAlongDirection3.h"

#include <cmath>

#include "engine/core/Node.h"

namespace ru::tovrik::game {

void LookAlongDirection3::React() {
  float speed = glm::length(_velocity);
  if (speed < MinVelocity) return;
  glm::vec3 dir = _velocity / speed;
  // Straight up or down has no horizontal heading: keep the current forward as the up reference.
  glm::vec3 up = std::fabs(dir.y) > 0.999f ? node()->forward() : glm::vec3(0.0f, 1.0f, 0.0f);
  node()->LookAt(node()->position() + dir, up);
}

}  // namespace ru::tovrik::game

ENGINE_REGISTER_COMPONENT(ru::tovrik::game::LookAlongDirection3, "LookAlongDirection3");
