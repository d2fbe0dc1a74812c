/*
 * Fans analytics reports out to a list of back-ends. Awake collects the back-ends and starts them;
 * each report then goes through ForEach, which passes over back-ends whose component has been
 * destroyed.
 */
#include "core/managers/Analytics/AnalyticsManager.h"

#include "engine/assets/TypeRegistry.h"

namespace ru::tovrik::core::Managers::Analytics {

void AnalyticsManager::Awake() {
  _managers.clear();
  AddConfiguredManagers();
  for (auto& entry : _managers) entry.manager->Init();
  // Raised only after the loop, because AddManager Inits a back-end itself once this is true;
  // raised earlier, the configured ones would be Init-ed twice.
  _setUp = true;
}

void AnalyticsManager::SendEvent(const AnalyticsEvent& analyticsEvent) {
  ForEach([&](IBaseAnalyticsManager& m) { m.SendEvent(analyticsEvent); });
}

void AnalyticsManager::SendProgressionEvent(const AnalyticsProgressionEvent& analyticsProgressionEvent) {
  ForEach([&](IBaseAnalyticsManager& m) { m.SendProgressionEvent(analyticsProgressionEvent); });
}

void AnalyticsManager::SendRegistrationCompleted() {
  ForEach([](IBaseAnalyticsManager& m) { m.SendRegistrationCompleted(); });
}

void AnalyticsManager::SendTutorialCompleted() {
  ForEach([](IBaseAnalyticsManager& m) { m.SendTutorialCompleted(); });
}

void AnalyticsManager::OnApplicationPause(bool paused) {
  ForEach([&](IBaseAnalyticsManager& m) { m.PauseChanged(paused); });
}

}  // namespace ru::tovrik::core::Managers::Analytics

ENGINE_REGISTER_COMPONENT(ru::tovrik::core::Managers::Analytics::AnalyticsManager, "AnalyticsManager");
