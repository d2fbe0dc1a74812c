/*
 * Checks the event log by writing through the analytics service and reading its file back as JSON.
 * The fixture gives each test an empty data folder and an engine that uses it, and the tests reach
 * the service through Analytics::Current() while that engine lives. Lines() then parses the file,
 * so the checks cover what reached the disk as well as what the calls returned.
 */
#include "engine/platform/Analytics.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/json/Json.h"

namespace {

namespace fs = std::filesystem;

class AnalyticsServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("tovrik_analytics_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                       "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // The seed in the folder name can repeat from run to run, so leftovers of an earlier run are
    // cleared; old lines would upset the exact line counts below.
    fs::remove_all(dir);
    fs::create_directories(dir);
    engine::EngineOptions options;
    options.dataDir = dir.string();
    eng = std::make_unique<engine::Engine>(std::move(options));
  }
  void TearDown() override {
    // The engine goes first, so that nothing of it still uses the folder when it is deleted.
    eng.reset();
    fs::remove_all(dir);
  }
  std::vector<engine::Json> Lines() {
    std::vector<engine::Json> out;
    // A file that is missing or cannot be opened gives an empty list, which the size assertions
    // then report.
    std::ifstream in(engine::platform::Analytics::Current().file());
    for (std::string line; std::getline(in, line);) out.push_back(engine::Json::parse(line));
    return out;
  }

  fs::path dir;
  std::unique_ptr<engine::Engine> eng;
};

TEST_F(AnalyticsServiceTest, AppendsCustomEventsAndPauseNoticesAsJsonLines) {
  auto& analytics = engine::platform::Analytics::Current();
  EXPECT_EQ(fs::path(analytics.file()).parent_path(), dir);
  EXPECT_TRUE(analytics.CustomEvent("level_start"));
  eng->SendApplicationPause(true);
  EXPECT_TRUE(analytics.CustomEvent("payment", engine::Json{{"price", 2}}));
  eng->SendApplicationPause(false);

  auto lines = Lines();
  // Custom events and pause notices share one file in call order: level_start, pause, payment,
  // resume. The assertion stops the test before a short list is indexed.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0]["event"], "custom");
  EXPECT_EQ(lines[0]["name"], "level_start");
  EXPECT_FALSE(lines[0].contains("params"));
  EXPECT_TRUE(lines[0]["utc"].is_number_integer());
  EXPECT_EQ(lines[1]["event"], "application_pause");
  EXPECT_EQ(lines[1]["paused"], true);
  EXPECT_EQ(lines[2]["params"]["price"], 2);
  EXPECT_EQ(lines[3]["paused"], false);
  EXPECT_EQ(analytics.eventCount(), 4u);
}

TEST_F(AnalyticsServiceTest, RefusesEventsWithoutNameOrWithNonObjectParameters) {
  auto& analytics = engine::platform::Analytics::Current();
  EXPECT_FALSE(analytics.CustomEvent(""));
  EXPECT_FALSE(analytics.CustomEvent("x", engine::Json::array({1, 2})));
  // Bytes that are not UTF-8 are replaced, not thrown on.
  EXPECT_TRUE(analytics.CustomEvent(std::string("bad\xff name")));
  auto lines = Lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["event"], "custom");
}

TEST_F(AnalyticsServiceTest, KeepsEarlierLinesAcrossRestarts) {
  engine::platform::Analytics::Current().CustomEvent("first");
  // The old engine must be gone before the next one starts on the same folder, as in a real
  // restart.
  eng.reset();
  engine::EngineOptions options;
  options.dataDir = dir.string();
  eng = std::make_unique<engine::Engine>(std::move(options));
  engine::platform::Analytics::Current().CustomEvent("second");
  auto lines = Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]["name"], "first");
  EXPECT_EQ(lines[1]["name"], "second");
}

TEST_F(AnalyticsServiceTest, AnUnopenableFileDropsEventsWithoutFailing) {
  // A folder where the file should be: the open fails, the game goes on.
  fs::create_directories(engine::platform::Analytics::Current().file());
  // True means the event was accepted, not that it was written; the count below also includes
  // dropped events.
  EXPECT_TRUE(engine::platform::Analytics::Current().CustomEvent("dropped"));
  EXPECT_TRUE(engine::platform::Analytics::Current().CustomEvent("dropped again"));
  EXPECT_EQ(engine::platform::Analytics::Current().eventCount(), 2u);
}

}  // namespace
