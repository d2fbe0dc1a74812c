#include "app/LevelPlay.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "engine/core/Log.h"

namespace app {

namespace {

// Scratch stores of earlier runs that were killed: a live run holds its folder's lock (the store's shared
// lock), so a folder that can be locked exclusively belongs to no running process.
void RemoveAbandonedStores(const std::filesystem::path& scratch) {
  std::error_code ec;
  for (std::filesystem::directory_iterator it(scratch, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_directory() || it->path().filename().string().rfind("levels-", 0) != 0) continue;
    int fd = ::open(it->path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) continue;
    bool abandoned = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (abandoned) {
      std::error_code ignored;
      std::filesystem::remove_all(it->path(), ignored);
    }
    ::close(fd);
  }
}

}  // namespace

LevelPlayBoot::~LevelPlayBoot() {
  boot.reset();
  std::error_code ec;
  if (!storeDir.empty()) std::filesystem::remove_all(storeDir, ec);
  if (storeLock >= 0) ::close(storeLock);
}

std::unique_ptr<LevelPlayBoot> BootForLevels(const CommonOptions& options) {
  auto result = std::make_unique<LevelPlayBoot>();
  result->boot = BootFolders(options);
  if (!result->boot) return nullptr;
  // The scratch store lives under the command's own data folder (nothing is written elsewhere); stores
  // left by killed runs are cleared first.
  std::filesystem::path scratch = std::filesystem::path(result->boot->paths.data) / "scratch";
  std::error_code ec;
  std::filesystem::create_directories(scratch, ec);
  RemoveAbandonedStores(scratch);
  std::string pattern = (scratch / "levels-XXXXXX").string();
  if (ec || !mkdtemp(pattern.data())) {
    std::cerr << "tovrik: cannot create a scratch store folder under " << scratch.string() << "\n";
    return nullptr;
  }
  result->storeDir = pattern;
  // Held from now on: between mkdtemp and the store's own lock, a run starting beside this one (the
  // sweep's workers share the data folder) would otherwise take the new folder for an abandoned one.
  result->storeLock = ::open(pattern.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (result->storeLock >= 0) ::flock(result->storeLock, LOCK_SH);
  // The engine keeps its store in the fresh folder (written without syncs: it goes with the run), plays
  // the command's content in its default language (runs compare across machines); logs stay in the
  // command's data folder.
  engine::EngineOptions engineOptions;
  engineOptions.dataDir = result->storeDir;
  engineOptions.assetsDir = options.assetsDir;
  engineOptions.headless = true;
  engineOptions.scratchStore = true;
  result->boot->engine = std::make_unique<engine::Engine>(std::move(engineOptions));
  return result;
}

std::optional<ru::tovrik::game::tools::TapScript> ReadTapScriptArgument(const std::string& argument, std::string& error) {
  using ru::tovrik::game::tools::TapScript;
  size_t first = argument.find_first_not_of(" \t\r\n");
  if (first != std::string::npos && (argument[first] == '{' || argument[first] == '['))
    return TapScript::Parse(argument, error);
  return TapScript::LoadFile(argument, error);
}

}  // namespace app
