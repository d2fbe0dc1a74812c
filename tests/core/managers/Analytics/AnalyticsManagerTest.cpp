/*
 * Checks that the analytics manager hands each report to its back-ends in list order. One test
 * runs without back-ends, one with two recorders writing into a shared log, and one with the
 * engine back-end, whose output file is read back.
 */
#include "core/managers/Analytics/AnalyticsManager.h"

#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/managers/Analytics/EngineAnalyticsManager.h"
#include "engine/platform/Analytics.h"
#include "tests/core/managers/Analytics/RecordingAnalytics.h"
#include "tests/core/managers/ServicesFixture.h"

namespace {

using namespace ru::tovrik::core::Managers::Analytics;

using AnalyticsManagerTest = tovrik_test::ServicesFixture;

TEST_F(AnalyticsManagerTest, WithoutBackEndsEveryReportIsDropped) {
  auto* analytics = gm->AddManager<AnalyticsManager>();
  EXPECT_EQ(analytics->ManagerCount(), 0u);
  // The reports have nowhere to go; the test passes when each call simply returns.
  analytics->SendEvent(AnalyticsEvent("level_start", AnalyticsParams{{"level", int32_t(1)}}));
  analytics->SendProgressionEvent(AnalyticsProgressionEvent("p", std::nullopt));
  analytics->SendRegistrationCompleted();
  analytics->SendTutorialCompleted();
  eng->SendApplicationPause(true);
}

TEST_F(AnalyticsManagerTest, EveryBackEndGetsEveryReportOnceInListOrder) {
  auto* analytics = gm->AddManager<tovrik_test::RecordingAnalyticsManager>();
  analytics->SendEvent(AnalyticsEvent("e", std::nullopt));
  analytics->SendProgressionEvent(AnalyticsProgressionEvent("p", std::nullopt));
  analytics->SendRegistrationCompleted();
  analytics->SendTutorialCompleted();
  eng->RunFrames(1);  // application notifications reach started behaviours
  eng->SendApplicationPause(true);
  eng->SendApplicationPause(false);
  // One shared log shows the interleaving: a report reaches "a" and then "b" before the next one
  // begins. The Init entries date from the manager's creation.
  EXPECT_EQ(analytics->log, (std::vector<std::string>{"a:Init", "b:Init", "a:Event e", "b:Event e", "a:Progression p",
                                                      "b:Progression p", "a:Registration", "b:Registration",
                                                      "a:Tutorial", "b:Tutorial", "a:Pause", "b:Pause", "a:Resume",
                                                      "b:Resume"}));
}

TEST_F(AnalyticsManagerTest, EngineBackEndReportsOnlyTheEventName) {
  auto* analytics = gm->AddManager<AnalyticsManager>();
  analytics->AddManager<EngineAnalyticsManager>();
  analytics->SendEvent(AnalyticsEvent("share:replay:started", AnalyticsParams{{"secret_param", std::string("x")}}));
  // The file is read while the service is still running, so the event must be on disk by the time
  // SendEvent returns. It holds one JSON object per line.
  std::ifstream in(engine::platform::Analytics::Current().file());
  std::vector<engine::Json> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(engine::Json::parse(line));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["name"], "share:replay:started");
  // The parameter passed above must be left out of the file altogether, not written as an empty
  // value.
  EXPECT_FALSE(lines[0].contains("params"));
}

}  // namespace
