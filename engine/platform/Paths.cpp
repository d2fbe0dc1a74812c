/*
 * Derives the per-user folder paths from the environment and an optional override, and creates the
 * two needed from the start. ForUser creates nothing on disk; Create does that.
 */
#include "engine/platform/Paths.h"

#include <cstdlib>
#include <filesystem>

namespace engine::platform {

namespace {
std::string Env(const char* name) {
  const char* v = std::getenv(name);
  // Unset and empty variables both give "", so callers need one test before falling back.
  return v && *v ? v : "";
}
}  // namespace

Paths Paths::ForUser(const std::string& overrideDir) {
  Paths p;
  std::string home = Env("HOME");
  if (home.empty()) home = std::filesystem::temp_directory_path().string();
  std::string cacheHome = Env("XDG_CACHE_HOME");
  p.cache = (cacheHome.empty() ? home + "/.cache" : cacheHome) + "/tovrik";
  if (!overrideDir.empty()) {
    // Made absolute so a later change of working directory cannot move the folders: "run/../data"
    // from /home/a becomes /home/a/data.
    std::string dir = std::filesystem::absolute(overrideDir).lexically_normal().string();
    p.data = dir;
    p.state = dir + "/state";
    p.pictures = dir + "/pictures";
    return p;
  }
  std::string dataHome = Env("XDG_DATA_HOME");
  std::string stateHome = Env("XDG_STATE_HOME");
  std::string pictures = Env("XDG_PICTURES_DIR");
  p.data = (dataHome.empty() ? home + "/.local/share" : dataHome) + "/tovrik";
  p.state = (stateHome.empty() ? home + "/.local/state" : stateHome) + "/tovrik";
  p.pictures = (pictures.empty() ? home + "/Pictures" : pictures) + "/tovrik";
  return p;
}

bool Paths::Create() const {
  std::error_code ec;
  bool ok = true;
  for (const auto& dir : {data, state}) {
    std::filesystem::create_directories(dir, ec);
    // Each call resets ec, so ok remembers a failure while the other folder is still tried.
    if (ec) ok = false;
  }
  return ok;
}

}  // namespace engine::platform
