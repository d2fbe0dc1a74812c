#pragma once
#include "core/managers/Analytics/IBaseAnalyticsManager.h"
#include "engine/core/Behaviour.h"

namespace ru::tovrik::core::Managers::Analytics {

// Component base of an analytics back-end; every operation does nothing, a back-end overrides what its
// service needs.
class BaseAnalyticsManager : public engine::Behaviour, public IBaseAnalyticsManager {
 public:
  void Init() override {}
  void SendEvent(const AnalyticsEvent& analyticsEvent) override {}
  void SendProgressionEvent(const AnalyticsProgressionEvent& analyticsEvent) override {}
  void SendRegistrationCompleted() override {}
  void SendTutorialCompleted() override {}
  void PauseChanged(bool pauseStatus) override {}
};

}  // namespace ru::tovrik::core::Managers::Analytics
