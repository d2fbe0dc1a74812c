/*
 * Hooks the button and the toggle of its object, where present, so that using either asks the
 * vibration manager for this component's feedback kind.
 */
#include "core/managers/Vibro/VibrationButton.h"

#include "core/managers/GameManager.h"
#include "core/managers/Vibro/VibroManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Toggle.h"

namespace ru::tovrik::core::Managers::Vibro {

void VibrationButton::Start() {
  // The click goes straight to Vibrate; OnButtonClick gives authored actions a second name for the
  // same result.
  if (auto* button = GetComponent<engine::Button>()) button->onClick.Add(this, &VibrationButton::Vibrate);
  if (auto* toggle = GetComponent<engine::Toggle>()) toggle->onValueChanged.Add(this, &VibrationButton::OnToggleClick);
}

void VibrationButton::OnButtonClick() { Vibrate(); }

void VibrationButton::OnToggleClick(bool value) { Vibrate(); }

void VibrationButton::Vibrate() { GameManager::instance->GetManager<VibroManager>()->Vibrate(VibroType); }

}  // namespace ru::tovrik::core::Managers::Vibro

ENGINE_REGISTER_COMPONENT(ru::tovrik::core::Managers::Vibro::VibrationButton, "VibrationButton");
