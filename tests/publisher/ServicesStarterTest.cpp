// Service start-up: the tools class's two calls, the analytics session with its account, the crash
// reporter, and a second start-up in a later scene.
#include <filesystem>
#include <fstream>

#include "packages/analytics_sdk/AnalyticsSdk.h"
#include "packages/crash_reporter/CrashReporter.h"
#include "publisher/GameTools.h"
#include "publisher/ServicesStarter.h"
#include "tests/publisher/SdkBridgeFixture.h"

namespace publisher_test {
namespace {

using ru::tovrik::publisher::ServicesStarter;

class ServicesStarterTest : public SdkBridgeTest {
 protected:
  // Needed when an assertion ends the test early; after a full run the reporter is already down
  // and Shutdown is simply called again.
  void TearDown() override {
    crash_reporter::CrashReporter::Shutdown();
    SdkBridgeTest::TearDown();
  }
  // Counts matching lines, not occurrences: a line holding the text twice adds one. A file that
  // cannot be opened gives 0, so an expected 1 or 2 also proves that the file was written.
  static size_t Lines(const std::string& file, const std::string& text) {
    std::ifstream in(file);
    std::string line;
    size_t n = 0;
    while (std::getline(in, line))
      if (line.find(text) != std::string::npos) ++n;
    return n;
  }
};

TEST_F(ServicesStarterTest, StartsAnalyticsAndTheCrashReporterBeforeTheFirstFrame) {
  auto* starter = engine::Node::Create("Services")->AddComponent<ServicesStarter>();
  EXPECT_EQ(Count("getTdid"), 0u) << "not inside creation";
  engine->RunFrames(1);
  ASSERT_EQ(Count("getTdid"), 1u);
  ASSERT_EQ(Count("getTdChannel"), 1u);
  EXPECT_EQ(sdk->CallsOf("getTdid")[0].args, std::vector<std::string>{"<object>"}) << "called with the activity";
  ASSERT_TRUE(starter->account);
  EXPECT_EQ(starter->account->accountId(), analytics_sdk::AnalyticsSdk::GetDeviceId());
  EXPECT_TRUE(analytics_sdk::AnalyticsSdk::Started());
  EXPECT_EQ(analytics_sdk::AnalyticsSdk::EventsFile(), ServicesStarter::AnalyticsFolder() + "/events.jsonl");
  // With position 0, rfind can match only at the start, so a result of 0 means the folder's path
  // begins with the data folder.
  EXPECT_EQ(ServicesStarter::AnalyticsFolder().rfind(engine->dataDir(), 0), 0u) << "inside the engine's data folder";
  EXPECT_TRUE(crash_reporter::CrashReporter::Initialized());
  EXPECT_TRUE(crash_reporter::CrashReporter::DebugMode());
  EXPECT_EQ(Lines(crash_reporter::CrashReporter::LogFile(), "I Tovrik"), 1u);
  EXPECT_EQ(Lines(crash_reporter::CrashReporter::LogFile(), ServicesStarter::CRASH_REPORTER_READY), 1u);
  engine->RunFrames(3);
  EXPECT_EQ(Count("getTdid"), 1u) << "once";

  // The component goes with its node, so starter dangles from here on; the folder is asked through
  // the static function instead.
  engine::DestroyImmediate(starter->node());
  EXPECT_FALSE(analytics_sdk::AnalyticsSdk::Started());
  EXPECT_EQ(Lines(ServicesStarter::AnalyticsFolder() + "/events.jsonl", "session_end"), 1u);

  // A second starter (a later scene) starts both services again.
  engine::Node::Create("Services2")->AddComponent<ServicesStarter>();
  engine->RunFrames(1);
  EXPECT_EQ(Count("getTdid"), 2u);
  // Two, because the second session appends to the file that still holds the first session's
  // start.
  EXPECT_EQ(Lines(ServicesStarter::AnalyticsFolder() + "/events.jsonl", "session_start"), 2u);

  // The reporter's handlers belong to the run that installed them.
  engine.reset();
  EXPECT_FALSE(crash_reporter::CrashReporter::Initialized());
  EXPECT_FALSE(crash_reporter::CrashReporter::DebugMode());
}

TEST(GameTools, TimeInMillisReadsTheLocalClock) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  int64_t unixMs = int64_t(now) * 1000;
  // The tested value is local wall time counted as if it were UTC: at UTC+3 tm_gmtoff is 10800, so
  // 10,800,000 ms come off before the comparison with Unix time.
  int64_t offsetMs = int64_t(local.tm_gmtoff) * 1000;
  int64_t millis = ru::tovrik::publisher::GameTools::timeInMillis();
  // The time in now is cut to whole seconds, so up to 999 ms of difference is normal even before
  // the delay between the two clock reads.
  EXPECT_NEAR(double(millis - offsetMs), double(unixMs), 2000.0);
}

}  // namespace
}  // namespace publisher_test
