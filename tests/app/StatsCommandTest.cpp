// tovrik stats over players' playtest records: records written by the test with known counts, and the
// records a demo run leaves.
#include <string>

#include <gtest/gtest.h>

#include "tests/support/TovrikProcess.h"

namespace {

namespace fs = std::filesystem;

// The table line of one level: "level players starts wins fails retries median ads".
std::string LevelLine(const std::string& out, int level) {
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    int first = 0;
    if (words >> first && first == level && line.find("players") == std::string::npos) {
      std::string normalized, word;
      std::istringstream again(line);
      while (again >> word) normalized += (normalized.empty() ? "" : " ") + word;
      return normalized;
    }
  }
  return "";
}

void WriteRecords(const fs::path& playerDir, const std::string& lines) {
  fs::create_directories(playerDir / "state");
  std::ofstream(playerDir / "state/playtest.jsonl") << lines;
}

std::string Event(const std::string& session, double t, const std::string& name, const std::string& params) {
  return R"({"session":")" + session + R"(","t":)" + std::to_string(t) + R"(,"kind":"event","name":")" + name +
         R"(","params":)" + params + "}\n";
}

TEST(StatsCommand, SumsPlayersPerLevelWithRetriesMedianTimesAndAds) {
  tests::TempFolder dir("tovrik-stats");
  // Player A: level 1 lost twice, then won in 10 s, then an advertisement; level 2 won in 20 s.
  WriteRecords(dir.path / "a",
               Event("s1", 0, "level_start", R"({"level":1})") +
                   Event("s1", 3, "level_finish", R"({"level":1,"result":"loose","time":3})") +
                   Event("s1", 4, "level_start", R"({"level":1})") +
                   Event("s1", 8, "level_finish", R"({"level":1,"result":"loose","time":4})") +
                   Event("s1", 9, "level_start", R"({"level":1})") +
                   Event("s1", 19, "level_finish", R"({"level":1,"result":"win","time":10})") +
                   R"({"session":"s1","t":20,"kind":"ad","ad":"full","position":"2","result":"shown"})" "\n" +
                   Event("s1", 21, "level_start", R"({"level":2})") +
                   Event("s1", 41, "level_finish", R"({"level":2,"result":"win","time":20})") + "not a record\n");
  // Player B, in a later session: level 1 won at once in 6 s (the start was in an earlier session, so
  // the finish's own time counts); level 2 lost.
  WriteRecords(dir.path / "b",
               Event("s2", 0, "level_start", R"({"level":1})") + Event("s3", 6, "level_finish", R"({"level":1,"result":"win","time":6})") +
                   Event("s3", 7, "level_start", R"({"level":2})") + Event("s3", 9, "level_finish", R"({"level":2,"result":"loose","time":2})"));
  int status = -1;
  std::string out = tests::Tovrik("stats --data-dir " + (dir.path / "a").string() + " --data-dir " + (dir.path / "b").string() +
                                      " --data-dir " + (dir.path / "nobody").string() + " --out " + (dir.path / "charts").string(),
                                  &status);
  ASSERT_EQ(status, 0) << out;
  EXPECT_NE(out.find("3 players, 3 sessions, 13 records, 1 ads shown"), std::string::npos) << out;
  // level players starts wins fails retries-to-first-win median-win ads
  EXPECT_EQ(LevelLine(out, 1), "1 2 4 2 2 1.0 8.0 1") << out;  // the advertisement after its win
  EXPECT_EQ(LevelLine(out, 2), "2 2 2 1 1 0.0 20.0 0") << out;
  EXPECT_NE(out.find(":10: not a playtest record"), std::string::npos) << out;
  EXPECT_NE(out.find("nobody/state/playtest.jsonl: no playtest records"), std::string::npos) << out;
  for (const char* chart : {"funnel.png", "fails.png"}) EXPECT_GT(fs::file_size(dir.path / "charts" / chart), 1000u) << chart;
}

TEST(StatsCommand, ReadsWhatTheDesktopSdkRecordedDuringADemo) {
  tests::TempFolder dir("tovrik-stats-demo");
  int status = -1;
  std::string demo = tests::Tovrik("demo --levels 2 --no-gif --width 160 --height 284 --data-dir " + dir.str(), &status);
  ASSERT_EQ(status, 0) << demo;
  std::string records = tests::ReadText(dir.path / "state/playtest.jsonl");
  EXPECT_NE(records.find(R"("kind":"session_start")"), std::string::npos) << records;
  EXPECT_NE(records.find(R"("name":"level_finish","params":{"level":2,"progress":100,"result":"win")"), std::string::npos) << records;
  std::string out = tests::Tovrik("stats --data-dir " + dir.str() + " --out " + (dir.path / "charts").string(), &status);
  ASSERT_EQ(status, 0) << out;
  for (int level : {1, 2}) {
    std::istringstream words(LevelLine(out, level));
    int number, players, starts, wins, fails;
    ASSERT_TRUE(words >> number >> players >> starts >> wins >> fails) << out;
    EXPECT_EQ(players, 1) << out;
    EXPECT_GE(starts, 1) << out;
    EXPECT_EQ(wins, 1) << out;
    EXPECT_EQ(fails, 0) << out;
  }
}

}  // namespace
