/*
 * Multiplying on the right turns about local axes. Rotation 10 with Time 2 over a 0.02 s frame
 * adds 0.1 degrees.
 */
#include "game/core/utils/Rotator.h"

#include "engine/core/Node.h"
#include "engine/core/Time.h"

namespace ru::tovrik::game {

void Rotator::Update() {
  // Zero would divide by zero below, so it means no spin.
  if (Time == 0.0f) return;
  glm::vec3 step = Rotation * engine::Time::deltaTime() / Time;
  node()->SetRotation(node()->rotation() * engine::EulerToQuat(step));
}

}  // namespace ru::tovrik::game

ENGINE_REGISTER_COMPONENT(ru::tovrik::game::Rotator, "Rotator");
