/*
 * Creates a uniquely named folder, under /tmp if the system's temporary folder cannot be
 * determined.
 */
#include "engine/platform/TemporaryFolder.h"

#include <stdlib.h>

#include <filesystem>

namespace engine::platform {

std::string MakeTemporaryFolder(const std::string& prefix) {
  std::error_code ec;
  std::filesystem::path base = std::filesystem::temp_directory_path(ec);
  if (ec) base = "/tmp";
  std::string pattern = (base / (prefix + "-XXXXXX")).string();
  // mkdtemp writes the suffix over the X's in place, so pattern then holds the real path.
  return mkdtemp(pattern.data()) ? pattern : std::string();
}

}  // namespace engine::platform
