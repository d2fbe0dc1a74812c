/*
 * Hands the configured offset to the 2D body on the same object once, at Start; without a body it
 * does nothing.
 */
#include "game/core/utils/CenterOfMassHelper2D.h"

#include "engine/physics2d/Rigidbody2D.h"

namespace ru::tovrik::game {

void CenterOfMassHelper2D::Start() {
  if (auto* body = GetComponent<engine::Rigidbody2D>()) body->SetCenterOfMass(glm::vec2(CenterOfMass.x, CenterOfMass.y));
}

}  // namespace ru::tovrik::game

ENGINE_REGISTER_COMPONENT(ru::tovrik::game::CenterOfMassHelper2D, "CenterOfMassHelper2D");
