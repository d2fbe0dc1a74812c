/*
 * Writes the identity world rotation every frame, discarding turns made since the last one; glm's
 * constructor takes w first.
 */
#include "game/core/utils/ForceRotationIdentity.h"

#include "engine/core/Node.h"

namespace ru::tovrik::game {

void ForceRotationIdentity::Update() { node()->SetRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f)); }

}  // namespace ru::tovrik::game

ENGINE_REGISTER_COMPONENT(ru::tovrik::game::ForceRotationIdentity, "ForceRotationIdentity");
