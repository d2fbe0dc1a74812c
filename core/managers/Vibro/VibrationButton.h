#pragma once
#include "core/managers/Vibro/VibroType.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/core/Behaviour.h"

namespace ru::tovrik::core::Managers::Vibro {

// Designer component: a click on the button, or a change of the toggle, on the same object asks for its
// feedback kind. An object with neither does nothing; one with both gets both.
class VibrationButton : public engine::Behaviour {
 public:
  // Qualified: the field shares its type's name.
  Vibro::VibroType VibroType = Vibro::VibroType::NotificationSuccess;

  template <class V>
  void Visit(V& v) {
    v("VibroType", VibroType);
  }
  static void Actions(engine::ActionTable<VibrationButton>& t) {
    t("Vibrate", &VibrationButton::Vibrate);
    t("OnButtonClick", &VibrationButton::OnButtonClick);
    t("OnToggleClick", &VibrationButton::OnToggleClick);
  }

  // Before the first frame: hooks the button's click and the toggle's value change.
  void Start() override;
  void OnButtonClick();
  // Vibrates whatever the new value.
  void OnToggleClick(bool value);
  // VibroManager.Vibrate with this component's kind.
  void Vibrate();
};

}  // namespace ru::tovrik::core::Managers::Vibro
