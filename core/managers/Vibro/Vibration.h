#pragma once
#include "core/managers/Vibro/VibroType.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/core/Behaviour.h"

namespace ru::tovrik::core::Managers::Vibro {

// Designer component: asks for its feedback kind when it starts (unless switched off) or when Vibrate is
// called (authored calls may use the action "Vibrate").
class Vibration : public engine::Behaviour {
 public:
  // Qualified: the field shares its type's name.
  Vibro::VibroType VibroType = Vibro::VibroType::NotificationSuccess;
  bool VibrateOnStart = true;

  template <class V>
  void Visit(V& v) {
    v("VibroType", VibroType);
    v("VibrateOnStart", VibrateOnStart);
  }
  static void Actions(engine::ActionTable<Vibration>& t) { t("Vibrate", &Vibration::Vibrate); }

  // Before the first frame: Vibrate when VibrateOnStart.
  void Start() override;
  // VibroManager.Vibrate with this component's kind.
  void Vibrate();
};

}  // namespace ru::tovrik::core::Managers::Vibro
