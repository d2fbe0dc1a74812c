#include "engine/prefs/Prefs.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/prefs/StoreFaults.h"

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

std::string Bytes(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A full disk, a read-only folder or a failing device never sets the healthy store aside: the store runs on
// what it could read, logs the fault once, retries at every save, and once the fault is gone nothing of
// the player's progress is lost.
TEST_F(PrefsTest, DeviceFaultsLeaveTheStoreAloneAndSavingResumesWhenTheyEnd) {
  using Fault = engine::StoreFaults::Fault;
  struct Case {
    Fault fault;
    bool readsRecords;  // the records could be read while the fault lasted
  } cases[] = {{Fault::DiskFull, true}, {Fault::ReadOnly, true}, {Fault::IoError, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.fault));
    fs::remove_all(dir);
    fs::create_directories(dir);
    {
      engine::Prefs prefs(file);
      prefs.SetString("god", "level 12");
      prefs.SetInt("FirstPlay", 1);
      ASSERT_TRUE(prefs.Save());
    }
    std::vector<std::string> errors;
    int listener = engine::Log::AddListener([&](engine::LogLevel level, const std::string& line) {
      if (level >= engine::LogLevel::Error) errors.push_back(line);
    });
    engine::StoreFaults::Set(c.fault);
    {
      engine::Prefs prefs(file);
      EXPECT_EQ(prefs.readable(), c.readsRecords);
      EXPECT_EQ(prefs.GetString("god"), c.readsRecords ? "level 12" : "");
      // What the game does after a start that read nothing: a fresh record of its own.
      prefs.SetString("god", c.readsRecords ? "level 13" : "fresh start");
      prefs.SetString("chests", "{}");
      EXPECT_FALSE(prefs.Save());
      EXPECT_FALSE(prefs.Save());
      EXPECT_EQ(errors.size(), 1u) << (errors.empty() ? "" : errors.back());
      EXPECT_TRUE(engine::Prefs::SetAsideFiles(file).empty());
      engine::StoreFaults::Clear();
      EXPECT_TRUE(prefs.Save());
      EXPECT_TRUE(prefs.writable());
    }
    engine::Log::RemoveListener(listener);
    EXPECT_EQ(errors.size(), 1u);
    engine::Prefs reopened(file);
    EXPECT_EQ(reopened.GetString("god"), c.readsRecords ? "level 13" : "level 12");
    EXPECT_EQ(reopened.GetInt("FirstPlay"), 1);
    EXPECT_EQ(reopened.GetString("chests"), "{}");
    EXPECT_TRUE(engine::Prefs::SetAsideFiles(file).empty());
  }
  engine::StoreFaults::Clear();
}

// A background flush is on disk for the next store opened on the file; one that fails is logged once and
// written by the next Save, with what was changed meanwhile winning and nothing committed half.
TEST_F(PrefsTest, BackgroundFlushesLandInOrderAndAFailedOneIsWrittenLater) {
  engine::StoreFaults::Clear();  // store files go through the fault wrapper from here on
  std::vector<std::string> errors;
  int listener = engine::Log::AddListener([&](engine::LogLevel level, const std::string& line) {
    if (level >= engine::LogLevel::Error) errors.push_back(line);
  });
  {
    engine::Prefs prefs(file);
    for (int i = 1; i <= 5; ++i) {
      prefs.SetString("god", "level " + std::to_string(i));
      prefs.SetInt("count", i);
      ASSERT_TRUE(prefs.SaveInBackground());
    }
    prefs.DeleteKey("count");
    ASSERT_TRUE(prefs.SaveInBackground());
    {
      engine::Prefs next(file);  // waits for the writer: the last flush wins
      EXPECT_EQ(next.GetString("god"), "level 5");
      EXPECT_FALSE(next.HasKey("count"));
    }

    engine::StoreFaults::Set(engine::StoreFaults::Fault::DiskFull);
    prefs.SetString("god", "level 6");
    prefs.SetString("chests", "{}");
    EXPECT_TRUE(prefs.SaveInBackground()) << "handed over; the writer finds the full disk";
    prefs.SetString("privacy", "accepted");
    prefs.SaveInBackground();  // after a failure: not committed without the failed flush
    prefs.WaitForWrites();
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_FALSE(prefs.writable());
    prefs.SetString("god", "level 7");  // changed since the failed flush: the newer value is written
    EXPECT_FALSE(prefs.Save());
    engine::StoreFaults::Clear();
    EXPECT_TRUE(prefs.Save());
    EXPECT_TRUE(prefs.writable());
  }
  engine::Log::RemoveListener(listener);
  EXPECT_EQ(errors.size(), 1u);
  engine::Prefs reopened(file);
  EXPECT_EQ(reopened.GetString("god"), "level 7");
  EXPECT_EQ(reopened.GetString("chests"), "{}");
  EXPECT_EQ(reopened.GetString("privacy"), "accepted");
}

TEST_F(PrefsTest, ReadOnlyAccessNeverChangesTheStoreAndReportsAnUnreadableOne) {
  {
    engine::Prefs prefs(file);
    prefs.SetString("god", "level 3");
    ASSERT_TRUE(prefs.Save());
  }
  std::string before = Bytes(file);
  {
    engine::Prefs prefs(file, engine::Prefs::Access::ReadOnly);
    EXPECT_TRUE(prefs.readable());
    EXPECT_EQ(prefs.GetString("god"), "level 3");
    prefs.SetString("god", "changed");
    EXPECT_FALSE(prefs.Save());
  }
  EXPECT_EQ(Bytes(file), before);

  std::string garbage(5000, 'z');
  std::ofstream(file, std::ios::binary | std::ios::trunc) << garbage;
  engine::Prefs broken(file, engine::Prefs::Access::ReadOnly);
  EXPECT_FALSE(broken.readable());
  EXPECT_NE(broken.fault().find("cannot be read"), std::string::npos) << broken.fault();
  EXPECT_EQ(Bytes(file), garbage);
  EXPECT_TRUE(engine::Prefs::SetAsideFiles(file).empty());
}

TEST_F(PrefsTest, ExclusiveAccessIsRefusedWhileAGameHoldsTheStore) {
  {
    engine::Prefs game(file);
    game.SetString("god", "x");
    ASSERT_TRUE(game.Save());
    engine::Prefs reset(file, engine::Prefs::Access::Exclusive);
    EXPECT_TRUE(reset.locked());
    EXPECT_TRUE(reset.Keys().empty());
    reset.DeleteAll();
    EXPECT_FALSE(reset.Save());
  }
  engine::Prefs reset(file, engine::Prefs::Access::Exclusive);
  EXPECT_FALSE(reset.locked());
  EXPECT_EQ(reset.GetString("god"), "x");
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

// Only an engine made for a run that throws its store away gets the unsynced store; the player's store
// keeps its write-ahead log (what makes it kill-safe). Both read back what they saved.
TEST_F(PrefsTest, OnlyAScratchEngineStoreSkipsTheWriteAheadLog) {
  for (bool scratch : {false, true}) {
    fs::path data = dir / (scratch ? "scratch" : "player");
    {
      engine::EngineOptions options;
      options.dataDir = data.string();
      options.scratchStore = scratch;
      engine::Engine engine(std::move(options));
      auto& prefs = engine::Prefs::Current();
      prefs.SetString("god", "saved");
      ASSERT_TRUE(prefs.Save());
      EXPECT_EQ(fs::exists(data / "prefs.sqlite-wal"), !scratch) << (scratch ? "scratch" : "player");
      EXPECT_FALSE(fs::exists(data / "prefs.sqlite-journal"));
    }
    engine::Prefs reopened((data / "prefs.sqlite").string());
    EXPECT_EQ(reopened.GetString("god"), "saved");
  }
}

}  // namespace
