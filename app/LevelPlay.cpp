#include "app/LevelPlay.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "engine/core/Log.h"

namespace app {

LevelPlayBoot::~LevelPlayBoot() {
  boot.reset();
  std::error_code ec;
  if (!storeDir.empty()) std::filesystem::remove_all(storeDir, ec);
}

std::unique_ptr<LevelPlayBoot> BootForLevels(const CommonOptions& options) {
  auto result = std::make_unique<LevelPlayBoot>();
  std::string pattern = (std::filesystem::temp_directory_path() / "tovrik-levels-XXXXXX").string();
  if (!mkdtemp(pattern.data())) {
    std::cerr << "tovrik: cannot create a temporary store folder\n";
    return nullptr;
  }
  result->storeDir = pattern;
  result->boot = BootEngine(options, true);
  if (!result->boot) return nullptr;
  // The engine keeps its store in the fresh folder; logs stay in the command's data folder.
  engine::EngineOptions engineOptions;
  engineOptions.dataDir = result->storeDir;
  engineOptions.assetsDir = options.assetsDir;
  engineOptions.headless = true;
  result->boot->engine.reset();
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
