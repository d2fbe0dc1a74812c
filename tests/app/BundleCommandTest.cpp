// tovrik bundle build: bundle files (one per asset folder) and the main bundle with the manifest.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "publisher/AssetBundle.h"

namespace {

namespace fs = std::filesystem;

// Runs the command through the shell with stderr merged into stdout, and appends what it prints to
// output. Returns the exit code, or -1 when the pipe cannot be opened or the process did not exit
// normally.
int RunTovrik(const std::string& arguments, std::string& output) {
  FILE* pipe = ::popen((std::string(TOVRIK_TOVRIK_BIN) + " " + arguments + " 2>&1").c_str(), "r");
  if (!pipe) return -1;
  char buffer[512];
  while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
  int status = ::pclose(pipe);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(BundleCommand, BuildsBundlesAndRefusesBadInput) {
  // The process id keeps test processes running side by side out of each other's folders.
  fs::path dir = fs::temp_directory_path() / ("tovrik-bundle-cli-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "src" / "props");
  std::ofstream(dir / "src" / "props" / "notes.txt") << "hello";
  std::string output;
  ASSERT_EQ(RunTovrik("bundle build " + (dir / "src").string() + " " + (dir / "out").string(), output), 0) << output;
  EXPECT_NE(output.find("bundle props"), std::string::npos) << output;
  std::string error;
  auto main = ru::tovrik::publisher::AssetBundle::LoadFromFile((dir / "out" / "Android").string(), error);
  ASSERT_TRUE(main) << error;
  EXPECT_TRUE(main->Contains("AssetBundleManifest"));
  auto props = ru::tovrik::publisher::AssetBundle::LoadFromFile((dir / "out" / "props").string(), error);
  ASSERT_TRUE(props) << error;
  // The asset is listed by its file name without folder or extension: props/notes.txt becomes
  // "notes" in the bundle "props".
  EXPECT_EQ(props->GetAllAssetNames(), std::vector<std::string>{"notes"});

  // RunTovrik appends, so the first run's text has to go before the second run's message is
  // searched for.
  output.clear();
  EXPECT_EQ(RunTovrik("bundle build " + (dir / "missing").string() + " " + (dir / "out2").string(), output), 1);
  EXPECT_NE(output.find("not a folder"), std::string::npos) << output;
  fs::remove_all(dir);
}

}  // namespace
