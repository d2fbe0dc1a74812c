/*
 * On start or on request, passes its own feedback kind to the vibration manager, which drops it
 * while the user's switch is off.
 */
#include "core/managers/Vibro/Vibration.h"

#include "core/managers/GameManager.h"
#include "core/managers/Vibro/VibroManager.h"

namespace ru::tovrik::core::Managers::Vibro {

void Vibration::Start() {
  if (VibrateOnStart) Vibrate();
}

void Vibration::Vibrate() { GameManager::instance->GetManager<VibroManager>()->Vibrate(VibroType); }

}  // namespace ru::tovrik::core::Managers::Vibro

ENGINE_REGISTER_COMPONENT(ru::tovrik::core::Managers::Vibro::Vibration, "Vibration");
