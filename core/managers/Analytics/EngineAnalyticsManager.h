#pragma once
#include "core/managers/Analytics/BaseAnalyticsManager.h"

namespace ru::tovrik::core::Managers::Analytics {

// Back-end over the engine's own analytics service: reports each event as a custom event by name only
// (the parameters are not passed on).
class EngineAnalyticsManager : public BaseAnalyticsManager {
 public:
  void SendEvent(const AnalyticsEvent& analyticsEvent) override;
};

}  // namespace ru::tovrik::core::Managers::Analytics
