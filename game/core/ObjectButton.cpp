#include "game/core/ObjectButton.h"

namespace ru::tovrik::game {

// The tap router offers a tap to the UI first and sends it to 3D colliders only when no UI element
// under the pointer took it, so reaching here means the pointer is not over the UI.
void ObjectButton::OnMouseUpAsButton() { onClick.Raise(); }

}  // namespace ru::tovrik::game

ENGINE_REGISTER_COMPONENT(ru::tovrik::game::ObjectButton, "ObjectButton");
