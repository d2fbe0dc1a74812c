/*
 * Clicks and SetIsOn both end in SetIsOnWithoutNotify, which stores the state and enables or
 * disables the graphic to match.
 */
#include "engine/ui/Toggle.h"

#include "engine/ui/Graphic.h"

ENGINE_REGISTER_COMPONENT(engine::Toggle, "Toggle");

namespace engine {

void Toggle::Awake() {
  Selectable::Awake();
  UpdateGraphic();
}

void Toggle::OnEnable() { UpdateGraphic(); }

void Toggle::UpdateGraphic() {
  if (Graphic* g = graphic.Get()) g->SetEnabled(isOn);
}

void Toggle::SetIsOnWithoutNotify(bool value) {
  isOn = value;
  UpdateGraphic();
}

void Toggle::SetIsOn(bool value) {
  if (value == isOn) return;
  // State and graphic change before the event, so a handler already sees the new isOn.
  SetIsOnWithoutNotify(value);
  onValueChanged.Raise(isOn);
}

void Toggle::OnPointerClick(const PointerEventData&) {
  if (!IsInteractable()) return;
  SetIsOn(!isOn);
}

}  // namespace engine
