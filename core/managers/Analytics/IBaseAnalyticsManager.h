#pragma once
#include "core/managers/Analytics/AnalyticsEvent.h"

namespace ru::tovrik::core::Managers::Analytics {

// One analytics back-end: forwards the reports to one outside analytics service.
class IBaseAnalyticsManager {
 public:
  virtual ~IBaseAnalyticsManager() = default;
  // Once, when the analytics manager is created.
  virtual void Init() = 0;
  // Every event.
  virtual void SendEvent(const AnalyticsEvent& analyticsEvent) = 0;
  // Every progression event.
  virtual void SendProgressionEvent(const AnalyticsProgressionEvent& analyticsEvent) = 0;
  // A new user record was created on first start.
  virtual void SendRegistrationCompleted() = 0;
  // The tutorial was completed.
  virtual void SendTutorialCompleted() = 0;
  // The application was paused (true) or resumed (false).
  virtual void PauseChanged(bool pauseStatus) = 0;
};

}  // namespace ru::tovrik::core::Managers::Analytics
