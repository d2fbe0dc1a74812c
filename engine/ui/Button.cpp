/*
 * Turns a click or a direct Press into onClick while the button is interactable.
 */
#include "engine/ui/Button.h"

ENGINE_REGISTER_COMPONENT(engine::Button, "Button");

namespace engine {

void Button::Press() {
  if (!IsInteractable()) return;
  onClick.Raise();
}

void Button::OnPointerClick(const PointerEventData&) { Press(); }

}  // namespace engine
