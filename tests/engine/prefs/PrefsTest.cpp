#include "engine/prefs/Prefs.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/core/Log.h"

namespace fs = std::filesystem;

namespace {

class PrefsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("prefs-test-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    file = (dir / "prefs.sqlite").string();
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
  std::string file;
};

TEST_F(PrefsTest, SavedValuesSurviveReopenAndUnsavedOnesDoNot) {
  {
    engine::Prefs prefs(file);
    prefs.SetString("god", "{\"_name\":\"Ann\"}");
    prefs.SetInt("FirstPlay", 1);
    prefs.SetString("gone", "x");
    ASSERT_TRUE(prefs.Save());
    prefs.DeleteKey("gone");
    prefs.SetString("chests", "{}");
    ASSERT_TRUE(prefs.Save());
    prefs.SetString("unsaved", "lost");  // never flushed
  }
  engine::Prefs prefs(file);
  EXPECT_EQ(prefs.GetString("god"), "{\"_name\":\"Ann\"}");
  EXPECT_EQ(prefs.GetInt("FirstPlay"), 1);
  EXPECT_EQ(prefs.GetString("chests"), "{}");
  EXPECT_FALSE(prefs.HasKey("gone"));
  EXPECT_FALSE(prefs.HasKey("unsaved"));
  // A key keeps its kind: reading it as the other kind gives the default.
  EXPECT_EQ(prefs.GetInt("god", -7), -7);
  EXPECT_EQ(prefs.GetString("FirstPlay", "d"), "d");
  EXPECT_EQ(prefs.Keys(), (std::vector<std::string>{"FirstPlay", "chests", "god"}));
}

TEST_F(PrefsTest, DeleteAllThenSetOnlyKeepsTheNewKeys) {
  {
    engine::Prefs prefs(file);
    prefs.SetString("a", "1");
    prefs.SetString("b", "2");
    ASSERT_TRUE(prefs.Save());
    prefs.DeleteAll();
    prefs.SetString("c", "3");
    EXPECT_FALSE(prefs.HasKey("a"));
    ASSERT_TRUE(prefs.Save());
  }
  engine::Prefs prefs(file);
  EXPECT_EQ(prefs.Keys(), (std::vector<std::string>{"c"}));
}

TEST_F(PrefsTest, ValuesWithQuotesNulsAndNonAsciiAreKeptExactly) {
  std::string value = std::string("it's \"quoted\"; DROP TABLE prefs; --\n\xD0\x92\xD1\x8B", 38) + std::string(1, '\0') + "end";
  {
    engine::Prefs prefs(file);
    prefs.SetString("k'ey", value);
    ASSERT_TRUE(prefs.Save());
  }
  engine::Prefs prefs(file);
  EXPECT_EQ(prefs.GetString("k'ey"), value);
}

TEST_F(PrefsTest, UnreadableFileIsMovedAsideWithALogLineAndAFreshStoreStarts) {
  {
    std::ofstream out(file, std::ios::binary);
    for (int i = 0; i < 2000; ++i) out << "this is not a database ";
  }
  std::vector<std::string> lines;
  int listener = engine::Log::AddListener([&](engine::LogLevel, const std::string& line) { lines.push_back(line); });
  {
    engine::Prefs prefs(file);
    EXPECT_TRUE(prefs.Keys().empty());
    prefs.SetString("god", "{}");
    EXPECT_TRUE(prefs.Save());
  }
  engine::Log::RemoveListener(listener);
  int asideFiles = 0;
  for (auto& entry : fs::directory_iterator(dir))
    if (entry.path().filename().string().find("prefs.sqlite.unreadable-") == 0 &&
        entry.path().extension() != ".sqlite-wal")
      ++asideFiles;
  EXPECT_GE(asideFiles, 1);
  bool logged = false;
  for (auto& line : lines) logged |= line.find("unreadable") != std::string::npos;
  EXPECT_TRUE(logged);
  engine::Prefs reopened(file);
  EXPECT_EQ(reopened.GetString("god"), "{}");
}

// A child flushes related keys in a loop and is killed at a random moment; the store must hold one
// whole flushed state (both keys from the same round), never a mix and never nothing.
TEST_F(PrefsTest, KillDuringFlushLeavesAConsistentState) {
  for (int round = 0; round < 6; ++round) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(ready[0]);
      engine::Prefs prefs(file);
      std::string big(20000, 'x');
      for (int i = 0;; ++i) {
        prefs.SetInt("round", i);
        prefs.SetString("text", std::to_string(i) + big);
        prefs.SetString("mirror", std::to_string(i));
        if (!prefs.Save()) ::_exit(3);
        if (i == 0) {
          char c = 1;
          if (::write(ready[1], &c, 1) != 1) ::_exit(4);
        }
      }
    }
    ::close(ready[1]);
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1) << "the child never flushed";
    ::close(ready[0]);
    std::this_thread::sleep_for(std::chrono::milliseconds(5 + 13 * round));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended on its own with status " << status;

    engine::Prefs prefs(file);
    ASSERT_TRUE(prefs.HasKey("round")) << "round " << round;
    int i = prefs.GetInt("round", -1);
    EXPECT_EQ(prefs.GetString("mirror"), std::to_string(i));
    EXPECT_EQ(prefs.GetString("text"), std::to_string(i) + std::string(20000, 'x'));
  }
}

}  // namespace
