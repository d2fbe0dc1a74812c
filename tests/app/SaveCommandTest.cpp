// tovrik save show / reset on a store written the way the game writes it.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "engine/platform/TemporaryFolder.h"
#include "engine/prefs/Prefs.h"

namespace {

namespace fs = std::filesystem;

// Runs the command line program through the shell and returns what it printed, with 2>&1 folding
// its error output into the same string. The arguments reach the shell as written, so a caller can
// append a redirection such as "< /dev/null". If the pipe cannot be opened, status is left alone,
// which is why callers start it at -1.
std::string Tovrik(const std::string& arguments, int* status = nullptr) {
  std::string output;
  FILE* pipe = ::popen((std::string(TOVRIK_TOVRIK_BIN) + " " + arguments + " 2>&1").c_str(), "r");
  if (!pipe) return output;
  char buffer[4096];
  while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
  // pclose waits for the process to end, so the files the command touched can be examined as soon
  // as this function returns. Its result is a wait status, from which WEXITSTATUS takes the exit
  // code.
  int rc = ::pclose(pipe);
  if (status) *status = WEXITSTATUS(rc);
  return output;
}

TEST(SaveCommand, ShowsFormattedRecordsAndResetsTheStore) {
  std::string dir = engine::platform::MakeTemporaryFolder("tovrik-savecmd");
  std::string file = (fs::path(dir) / "prefs.sqlite").string();
  {
    // The block ends this store's lifetime before the command runs. A store still held open makes
    // reset refuse, as the last test in this file shows.
    engine::Prefs prefs(file);
    prefs.SetString("god", R"({"_items":[{"Type":0,"Ident":"Skin.Red","Amount":1}],"_name":"Ann"})");
    prefs.SetString("privacy", R"({"_status":2})");
    prefs.SetInt("FirstPlay", 1);
    ASSERT_TRUE(prefs.Save());
  }
  int status = -1;
  std::string shown = Tovrik("save show --data-dir " + dir, &status);
  EXPECT_EQ(status, 0) << shown;
  EXPECT_NE(shown.find("god:\n{\n    \"_items\" : [\n        {\n            \"Type\" : 0,"), std::string::npos) << shown;
  // The records come out as god, privacy, FirstPlay, the order they were set in. Sorting would
  // have put FirstPlay ahead of god.
  EXPECT_LT(shown.find("god:"), shown.find("privacy:"));
  EXPECT_LT(shown.find("privacy:"), shown.find("FirstPlay:\n1"));
  std::string one = Tovrik("save show --key privacy --data-dir " + dir, &status);
  EXPECT_EQ(one.find("god:"), std::string::npos);
  EXPECT_NE(one.find("\"_status\" : 2"), std::string::npos);

  std::string reset = Tovrik("save reset --data-dir " + dir, &status);
  EXPECT_EQ(status, 0) << reset;
  EXPECT_NE(reset.find("Deleted 3 stored records"), std::string::npos) << reset;
  // Reopens the file in this process, so the empty key list comes from what the command left on
  // disk and not from its message.
  engine::Prefs after(file);
  EXPECT_TRUE(after.Keys().empty());
  fs::remove_all(dir);
}

TEST(SaveCommand, AMissingStoreIsReportedAndNotCreated) {
  std::string dir = engine::platform::MakeTemporaryFolder("tovrik-savecmd");
  int status = -1;
  std::string shown = Tovrik("save show --data-dir " + dir, &status);
  EXPECT_EQ(status, 0);
  EXPECT_NE(shown.find("No stored records"), std::string::npos) << shown;
  // Merely looking must not leave an empty store behind for a later start to find.
  EXPECT_FALSE(fs::exists(fs::path(dir) / "prefs.sqlite"));
  fs::remove_all(dir);
}

TEST(SaveCommand, AnUnreadableStoreIsReportedUntouchedAndResetWaitsForTheGame) {
  // mkdtemp writes the generated name over the six X characters, so it needs a modifiable string
  // that it can change in place.
  std::string pattern = (fs::temp_directory_path() / "tovrik-savecmd-XXXXXX").string();
  std::string dir = mkdtemp(pattern.data());
  std::string file = (fs::path(dir) / "prefs.sqlite").string();
  // The store exists and has content, but none of it is a record. The same string is compared with
  // the file afterwards, to show that a failed read changed no byte.
  std::string garbage(4096, 'q');
  std::ofstream(file, std::ios::binary) << garbage;
  std::ofstream(file + ".unreadable-1700000000", std::ios::binary) << "older";
  int status = -1;
  std::string shown = Tovrik("save show --data-dir " + dir, &status);
  EXPECT_EQ(status, 1) << shown;
  EXPECT_NE(shown.find("cannot be read"), std::string::npos) << shown;
  EXPECT_NE(shown.find("Set aside as unreadable: " + file + ".unreadable-1700000000"), std::string::npos) << shown;
  std::ifstream in(file, std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), garbage);
  // Clears the path so that the store opened next starts as a new file.
  fs::remove(file);

  {
    engine::Prefs game(file);  // a running game holds the store
    game.SetString("god", "{}");
    ASSERT_TRUE(game.Save());
    // Even with --yes the command must refuse, so the refusal comes from the open store and not
    // from an unanswered question. Input from /dev/null gives end of file at once, so nothing can
    // wait on a terminal.
    std::string refused = Tovrik("save reset --yes --data-dir " + dir + " < /dev/null", &status);
    EXPECT_EQ(status, 1) << refused;
    EXPECT_NE(refused.find("the game is running"), std::string::npos) << refused;
  }
  // The holder above is gone by now, and reading "{}" back proves that the refused reset deleted
  // nothing.
  engine::Prefs kept(file);
  EXPECT_EQ(kept.GetString("god"), "{}");
  fs::remove_all(dir);
}

}  // namespace
