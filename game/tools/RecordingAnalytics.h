#pragma once
#include <functional>

#include "core/managers/Analytics/BaseAnalyticsManager.h"

namespace ru::tovrik::game::tools {

// An analytics back-end that hands every report to a sink (the level runner's event log).
class RecordingAnalytics : public ::ru::tovrik::core::Managers::Analytics::BaseAnalyticsManager {
 public:
  std::function<void(const ::ru::tovrik::core::Managers::Analytics::AnalyticsEvent&)> sink;
  void SendEvent(const ::ru::tovrik::core::Managers::Analytics::AnalyticsEvent& analyticsEvent) override {
    if (sink) sink(analyticsEvent);
  }
  void SendProgressionEvent(const ::ru::tovrik::core::Managers::Analytics::AnalyticsProgressionEvent& e) override {
    if (sink) sink(e);
  }
};

}  // namespace ru::tovrik::game::tools
