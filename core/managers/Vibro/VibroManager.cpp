/*
 * Passes feedback requests to a platform back-end while the user's switch is on. Awake loads the
 * stored switch, then creates and initialises the back-end. Later changes are applied and saved
 * before listeners are told, and calls to the back-end depend on Manager(), which gives null once
 * that component is gone.
 */
#include "core/managers/Vibro/VibroManager.h"

#include "core/data/UserPrefs.h"
#include "core/managers/GameManager.h"
#include "core/managers/ServerManager.h"
#include "core/managers/Vibro/AndroidVibroManager.h"
#include "core/managers/Vibro/IOsVibroManager.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/core/Node.h"

namespace ru::tovrik::core::Managers::Vibro {

void VibroManager::Awake() {
  LoadSettings();
  _manager = CreateBackEnd();
  // The interface is not itself a component, so the cast finds the component behind it for the
  // reference that tracks its life. A back-end that is no component would leave Manager() null.
  if (auto* component = dynamic_cast<engine::Component*>(_manager)) _managerLife = component;
  if (Manager()) _manager->Init();
}

IBaseVibroManager* VibroManager::CreateBackEnd() {
#if defined(__ANDROID__)
  return node()->AddComponent<AndroidVibroManager>();
#else
  // iOS, and the desktop, where the haptics contract rumbles a connected gamepad.
  return node()->AddComponent<IOsVibroManager>();
#endif
}

void VibroManager::SetEnabled(bool value) {
  if (value == _settings.Enabled) return;
  _settings.Enabled = value;
  UpdateState();
  EnabledChanged.Raise();
}

void VibroManager::Vibrate(VibroType type) {
  if (!Enabled()) return;
  if (auto* manager = Manager()) manager->Vibrate(type);
}

void VibroManager::UpdateState() {
  if (!Enabled())
    if (auto* manager = Manager()) manager->StopAll();
  // Saved for both values; only switching off has feedback to stop.
  SaveSettings();
}

void VibroManager::LoadSettings() {
  GameManager::instance->GetManager<ServerManager>()->Load(Utils::UserPrefs::Vibro, _settings);
}

void VibroManager::SaveSettings() {
  GameManager::instance->GetManager<ServerManager>()->Save(Utils::UserPrefs::Vibro, _settings);
}

}  // namespace ru::tovrik::core::Managers::Vibro

ENGINE_REGISTER_COMPONENT(ru::tovrik::core::Managers::Vibro::VibroManager, "VibroManager");
