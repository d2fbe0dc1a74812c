// tovrik sim --level: one level played headless with a tap script, the outcome as JSON lines.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "engine/platform/TemporaryFolder.h"

namespace {

namespace fs = std::filesystem;

// Here status is required. It is written once the process has ended, so if the pipe cannot be
// opened the caller's -1 stays and the comparison with an expected exit code fails.
std::string Tovrik(const std::string& arguments, int* status) {
  std::string output;
  FILE* pipe = ::popen((std::string(TOVRIK_TOVRIK_BIN) + " " + arguments + " 2>&1").c_str(), "r");
  if (!pipe) return output;
  char buffer[4096];
  while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
  *status = WEXITSTATUS(::pclose(pipe));
  return output;
}

// Gives the last line that is not empty, without its line break. For "a\nb\n\n" the last other
// character is b at 2, the break before it is at 1, and the result is one character from 2: "b".
// Text that is empty or only line breaks gives "".
std::string LastLine(const std::string& text) {
  size_t end = text.find_last_not_of('\n');
  if (end == std::string::npos) return "";
  size_t start = text.rfind('\n', end);
  // With no earlier line break the line starts at 0, so a single line of output is returned whole.
  return text.substr(start == std::string::npos ? 0 : start + 1, end - (start == std::string::npos ? 0 : start + 1) + 1);
}

class SimLevelCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = engine::platform::MakeTemporaryFolder("tovrik-simlevel");
  }
  void TearDown() override {
    std::error_code ec;
    // The error_code overload reports a failed removal through ec and does not throw, so cleanup
    // cannot fail a test that has passed.
    fs::remove_all(dir, ec);
  }
  std::string dir;
};

TEST_F(SimLevelCommand, PlaysTheSolutionAFileAndInlineTapsAndReplaysAlike) {
  int status = -1;
  std::string solved = Tovrik("sim --level 1 --solution --data-dir " + dir, &status);
  EXPECT_EQ(status, 0) << solved;
  // The outcome is looked for in the last line alone, since the lines above it hold the taps and
  // events of the run.
  EXPECT_NE(LastLine(solved).find("\"outcome\":\"win\""), std::string::npos) << solved;
  EXPECT_NE(solved.find("\"kind\":\"tap\""), std::string::npos);
  EXPECT_NE(solved.find("\"kind\":\"exit\""), std::string::npos);
  EXPECT_NE(solved.find("\"name\":\"level_start\""), std::string::npos);

  // The same taps from a file give the same outcome line.
  std::string file = dir + "/taps.json";
  std::ofstream(file) << R"({"taps": [{"time": 2.0, "button": "SlideBridge.Button"}]})";
  std::string fromFile = Tovrik("sim --level 1 --taps " + file + " --data-dir " + dir, &status);
  EXPECT_EQ(status, 0);
  // The whole line is compared, so a run must be repeatable, and the outcome must not mention
  // where its taps came from.
  EXPECT_EQ(LastLine(fromFile), LastLine(solved));

  // No tap at all: the hero does not win.
  std::string none = Tovrik("sim --level 1 --taps '[]' --data-dir " + dir, &status);
  // A level that is not won is still a completed run, so the exit code stays 0 and the outcome
  // line alone tells the two apart.
  EXPECT_EQ(status, 0) << none;
  EXPECT_EQ(LastLine(none).find("\"outcome\":\"win\""), std::string::npos) << none;
}

TEST_F(SimLevelCommand, BadScriptsAndLevelsAreReportedNotPlayed) {
  // Each message is just a fragment that names the cause, such as the faulty member. The inline
  // scripts stand in single quotes so that the shell passes their double quotes through.
  struct Case {
    std::string arguments;
    std::string message;
  } cases[] = {
      {"--level 1 --taps '{\"taps\": [{\"time\": -1, \"button\": \"Button1\"}]}'", "\"time\""},
      {"--level 1 --taps '{\"taps\": [{\"time\": 1}]}'", "\"button\""},
      {"--level 1 --taps '{not json'", "not valid JSON"},
      {"--level 1 --taps " + dir + "/missing.json", "cannot read"},
      {"--level 999", "there is no level 999"},
  };
  for (const auto& c : cases) {
    // Starts again at -1 for each case, so an exit code left by the previous one cannot satisfy
    // the check.
    int status = -1;
    std::string out = Tovrik("sim " + c.arguments + " --data-dir " + dir, &status);
    // Rejected input ends with 2, unlike a level that was played and lost, which ends with 0.
    EXPECT_EQ(status, 2) << c.arguments << "\n" << out;
    EXPECT_NE(out.find(c.message), std::string::npos) << c.arguments << "\n" << out;
  }
}

}  // namespace
