// Every subcommand checks its arguments: wrong ones exit 2 naming the fault, before anything runs; a stop
// signal ends a running command promptly.
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/platform/TemporaryFolder.h"
#include "tests/support/TovrikProcess.h"

namespace {

namespace fs = std::filesystem;

std::string Tovrik(const std::string& arguments, int* status, const std::string& prefix = "") {
  std::string output;
  FILE* pipe = ::popen((prefix + TOVRIK_TOVRIK_BIN + " " + arguments + " 2>&1").c_str(), "r");
  if (!pipe) return output;
  char buffer[4096];
  while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
  *status = WEXITSTATUS(::pclose(pipe));
  return output;
}

class CommandLine : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = engine::platform::MakeTemporaryFolder("tovrik-cli");
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  std::string dir;
};

TEST_F(CommandLine, BadArgumentsExitTwoAndNameTheFault) {
  struct Case {
    std::string arguments;
    std::string message;
  } cases[] = {
      {"sim --fps 0", "--fps: 0 is out of range"},
      {"sim --fps -30", "--fps"},
      {"sim --fps inf", "not a finite number"},
      {"sim --seconds 1e9", "--seconds: 1e9 is out of range"},
      {"sim --seconds nan", "not a finite number"},
      {"sim --seconds 0", "--seconds"},
      {"sim --frames 0", "--frames"},
      {"sim --frames 3 --seconds 2", "excludes"},
      {"sim --scene 99999999999999999999", "no scene with build index 99999999999999999999"},
      {"sim --scene 3", "no scene with build index 3"},
      {"sim --scene NoSuchScene", "no scene \"NoSuchScene\""},
      {"sim --level 999", "there is no level 999"},
      {"sim --level 2147483647", "--level"},
      {"sim --level -1", "--level"},
      {"sim --level 1 --solution --taps '[]'", "excludes"},
      {"sim --level 1 --width 1", "--width: 1 is out of range"},
      {"sim --level 1 --height 100000", "--height"},
      {"sim --level 1 --time-limit 0", "--time-limit"},
      {"sim --log-level loud", "--log-level"},
      {"demo --fps 0", "--fps"},
      {"demo --levels 0", "--levels"},
      {"demo --width 1", "--width"},
      {"check-levels --level 0", "--level"},
      {"check-levels --level 999", "there is no level 999"},
      {"check-levels --fps 30 --fps 0", "--fps"},
      {"play --scene 99999999999999999999", "no scene with build index"},
      {"play --sdk-ads maybe", "--sdk-ads"},
      {"fly", "unknown subcommand \"fly\""},
      {"save fly", "unknown subcommand \"fly\" of \"save\""},
      {"bundle", "subcommand"},
  };
  for (const auto& c : cases) {
    int status = -1;
    std::string out = Tovrik(c.arguments + " --data-dir " + dir, &status);
    EXPECT_EQ(status, 2) << c.arguments << "\n" << out;
    EXPECT_NE(out.find(c.message), std::string::npos) << c.arguments << "\n" << out;
  }
}

TEST_F(CommandLine, HelpNamesTheExitCodes) {
  int status = -1;
  std::string out = Tovrik("--help", &status);
  EXPECT_EQ(status, 0);
  EXPECT_NE(out.find("Exit codes: 0 success, 1"), std::string::npos) << out;
}

// A stop signal ends a long headless run within moments, with the shell's exit code for the signal.
// Whether the process has its own handler for the signal (Linux: the caught-signals mask in /proc), so
// a signal sent now tests the command's stop path rather than the default action during start-up.
static bool CatchesSignal(pid_t pid, int signal) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("SigCgt:", 0) != 0) continue;
    unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
    return (mask >> (signal - 1)) & 1ull;
  }
  return false;
}

TEST_F(CommandLine, StopSignalsEndARunningCommand) {
  struct Case {
    std::vector<std::string> arguments;
    int signal;
  } cases[] = {
      {{"demo", "--levels", "22", "--no-gif"}, SIGTERM},
      {{"sim", "--scene", "1", "--seconds", "80000"}, SIGINT},
      {{"check-levels"}, SIGTERM},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args{TOVRIK_TOVRIK_BIN};
    args.insert(args.end(), c.arguments.begin(), c.arguments.end());
    args.insert(args.end(), {"--data-dir", dir});
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      std::vector<char*> argv;
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::setenv("SDL_VIDEODRIVER", "dummy", 1);
      std::freopen("/dev/null", "w", stdout);
      std::freopen("/dev/null", "w", stderr);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    // A loaded machine can take long to start the process: wait for its handler, then let it get going.
    for (int waited = 0; waited < 600 && !CatchesSignal(pid, c.signal); ++waited) ::usleep(50 * 1000);
    ::usleep(500 * 1000);
    ::kill(pid, c.signal);
    // Generous: a stuck process (a spinning encoder, a loop that never looks) would take minutes.
    int status = 0;
    pid_t done = 0;
    for (int waited = 0; waited < 600 && done == 0; ++waited) {
      done = ::waitpid(pid, &status, WNOHANG);
      if (done == 0) ::usleep(50 * 1000);
    }
    if (done == 0) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      ADD_FAILURE() << c.arguments[0] << " ignored the signal";
      continue;
    }
    ASSERT_TRUE(WIFEXITED(status)) << c.arguments[0];
    EXPECT_EQ(WEXITSTATUS(status), 128 + c.signal) << c.arguments[0];
  }
}

// Level runs keep their scratch store under --data-dir, remove it at exit, and clear what a killed run
// left there at the next start.
TEST_F(CommandLine, ScratchStoresStayUnderTheDataDirAndLeftoversAreCleared) {
  fs::create_directories(dir + "/scratch/levels-killed");
  std::ofstream(dir + "/scratch/levels-killed/prefs.sqlite") << "left by a SIGKILL";
  int status = -1;
  std::string out = Tovrik("sim --level 1 --solution --data-dir " + dir, &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_TRUE(fs::is_empty(dir + "/scratch"));
}

// A run that saves no picture leaves no pictures folder behind (neither in the player's home nor under
// --data-dir): the folder is made with the first screenshot or replay.
TEST_F(CommandLine, ARunWithoutPicturesMakesNoPicturesFolder) {
  int status = -1;
  std::string home = dir + "/home";
  fs::create_directories(home);
  std::string out = Tovrik("sim --level 1 --time-limit 1", &status,
                           "env -u XDG_PICTURES_DIR HOME=" + home + " XDG_DATA_HOME=" + dir + "/xdg-data XDG_STATE_HOME=" + dir + "/xdg-state ");
  EXPECT_EQ(status, 0) << out;
  EXPECT_FALSE(fs::exists(home + "/Pictures")) << out;
  out = Tovrik("sim --level 1 --time-limit 1 --data-dir " + dir + "/data", &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_FALSE(fs::exists(dir + "/data/pictures")) << out;
}

// Without a display the game window would run invisibly forever: play refuses with a clear message.
TEST_F(CommandLine, PlayWithoutADisplayFailsAndPointsToTheDemo) {
  int status = -1;
  std::string out =
      Tovrik("play --data-dir " + dir, &status, "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen timeout 60 ");
  EXPECT_EQ(status, 1) << out;
  EXPECT_NE(out.find("no display to show the game window"), std::string::npos) << out;
  EXPECT_NE(out.find("tovrik demo"), std::string::npos) << out;
}

// A game that cannot boot or a level that cannot be built is a runtime failure (1), not a success.
TEST_F(CommandLine, AGameThatDoesNotBootOrALevelThatCannotBeBuiltExitsOne) {
  tests::TempFolder copy("tovrik-broken");
  fs::path assets = tests::CopyAssets(copy);
  std::ofstream(assets / "Resources" / "StaticData.json", std::ios::trunc) << R"({"type":"StaticData","Levels":7})";
  for (const char* command : {"sim --scene 1 --seconds 2", "sim --level 1 --solution"}) {
    int status = -1;
    std::string out = Tovrik(std::string(command) + " --assets " + assets.string() + " --data-dir " + dir, &status);
    EXPECT_EQ(status, 1) << command << "\n" << out;
  }
}

}  // namespace
