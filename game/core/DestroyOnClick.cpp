/*
 * Hands its own node to engine::Destroy as soon as the mouse-down callback arrives.
 */
#include "game/core/DestroyOnClick.h"

#include "engine/core/Engine.h"
#include "engine/core/Node.h"

namespace ru::tovrik::game {

void DestroyOnClick::OnMouseDown() { engine::Destroy(node()); }

}  // namespace ru::tovrik::game

ENGINE_REGISTER_COMPONENT(ru::tovrik::game::DestroyOnClick, "DestroyOnClick");
