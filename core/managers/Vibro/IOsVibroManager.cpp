/*
 * Translates each feedback kind into one call on the haptics service, and registers the back-end
 * components with the engine. Init fetches the service and the component keeps it for later
 * requests. StopAll is inherited from the base, so it does nothing here.
 */
#include "core/managers/Vibro/IOsVibroManager.h"

#include "core/managers/Vibro/AndroidVibroManager.h"

#include "engine/assets/TypeRegistry.h"
#include "packages/haptics/HapticsService.h"

namespace ru::tovrik::core::Managers::Vibro {

using haptics::ImpactFeedback;
using haptics::NotificationFeedback;

void IOsVibroManager::Init() { _haptics = haptics::Haptics::Service(); }

void IOsVibroManager::Vibrate(VibroType type) {
  // Fetches again when none is held, so Vibrate also works before Init or when the service
  // appeared later. With no service, or one without haptic support, the request is dropped.
  if (!_haptics) Init();
  if (!_haptics || !_haptics->IsSupported()) return;
  switch (type) {
    case VibroType::NotificationSuccess: _haptics->Notification(NotificationFeedback::Success); break;
    case VibroType::NotificationWarning: _haptics->Notification(NotificationFeedback::Warning); break;
    case VibroType::NotificationError: _haptics->Notification(NotificationFeedback::Error); break;
    case VibroType::ImpactLight: _haptics->Impact(ImpactFeedback::Light); break;
    case VibroType::ImpactMedium: _haptics->Impact(ImpactFeedback::Medium); break;
    case VibroType::ImpactHeavy: _haptics->Impact(ImpactFeedback::Heavy); break;
    case VibroType::Selection: _haptics->SelectionChanged(); break;
    default: break;  // a value outside the enumeration does nothing
  }
}

}  // namespace ru::tovrik::core::Managers::Vibro

ENGINE_REGISTER_COMPONENT(ru::tovrik::core::Managers::Vibro::BaseVibroManager, "BaseVibroManager");
ENGINE_REGISTER_COMPONENT(ru::tovrik::core::Managers::Vibro::AndroidVibroManager, "AndroidVibroManager");
ENGINE_REGISTER_COMPONENT(ru::tovrik::core::Managers::Vibro::IOsVibroManager, "IOsVibroManager");
