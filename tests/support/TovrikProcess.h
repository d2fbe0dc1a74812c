#pragma once
// Running the tovrik executable from a test, and a temporary folder that goes with the test.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/wait.h>

namespace tests {

// Runs `tovrik <arguments>` (stderr into the output unless `withStderr` is false); the exit status in
// *status.
inline std::string Tovrik(const std::string& arguments, int* status, bool withStderr = true) {
  std::string output;
  FILE* pipe = ::popen((std::string(TOVRIK_TOVRIK_BIN) + " " + arguments + (withStderr ? " 2>&1" : " 2>/dev/null")).c_str(), "r");
  if (!pipe) return output;
  char buffer[4096];
  while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
  *status = WEXITSTATUS(::pclose(pipe));
  return output;
}

inline std::string ReadText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A fresh folder under the system's temporary folder, removed with the object.
struct TempFolder {
  std::filesystem::path path;
  explicit TempFolder(const std::string& prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    path = ::mkdtemp(pattern.data());
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::string str() const { return path.string(); }
};

// A copy of the game's content folder to edit.
inline std::filesystem::path CopyAssets(const TempFolder& folder) {
  auto target = folder.path / "assets";
  std::filesystem::copy(std::string(TOVRIK_SOURCE_DIR) + "/assets", target, std::filesystem::copy_options::recursive);
  return target;
}

}  // namespace tests
