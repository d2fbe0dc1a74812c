#pragma once
#include <string>
#include <vector>

#include "core/managers/Analytics/AnalyticsManager.h"
#include "core/managers/Analytics/BaseAnalyticsManager.h"

namespace tovrik_test {

using ru::tovrik::core::Managers::Analytics::AnalyticsEvent;
using ru::tovrik::core::Managers::Analytics::AnalyticsProgressionEvent;

// An analytics back-end that records every report ("<tag>:<what>") and keeps the events.
class RecordingAnalytics : public ru::tovrik::core::Managers::Analytics::BaseAnalyticsManager {
 public:
  std::string tag = "?";
  std::vector<std::string>* log = nullptr;
  std::vector<AnalyticsEvent> events;

  void Init() override { Note("Init"); }
  void SendEvent(const AnalyticsEvent& e) override {
    events.push_back(e);
    Note("Event " + e.Name());
  }
  void SendProgressionEvent(const AnalyticsProgressionEvent& e) override { Note("Progression " + e.Name()); }
  void SendRegistrationCompleted() override { Note("Registration"); }
  void SendTutorialCompleted() override { Note("Tutorial"); }
  void PauseChanged(bool pauseStatus) override { Note(pauseStatus ? "Pause" : "Resume"); }

 private:
  void Note(const std::string& what) {
    if (log) log->push_back(tag + ":" + what);
  }
};

// An analytics manager whose build adds two recording back-ends, "a" then "b".
class RecordingAnalyticsManager : public ru::tovrik::core::Managers::Analytics::AnalyticsManager {
 public:
  std::vector<std::string> log;
  RecordingAnalytics* a = nullptr;
  RecordingAnalytics* b = nullptr;

 protected:
  void AddConfiguredManagers() override {
    a = AddManager<RecordingAnalytics>();
    a->tag = std::string("a");  // moved in: GCC 12 warns falsely (-Wrestrict) on assigning the literal
    a->log = &log;
    b = AddManager<RecordingAnalytics>();
    b->tag = std::string("b");
    b->log = &log;
  }
};

}  // namespace tovrik_test
