#pragma once
// A quiet headless engine on a scratch content folder that holds only the project settings, made once per
// process by the harnesses that feed it files (data assets, scenes).
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace fuzz {

inline std::unique_ptr<engine::Engine> EngineOnScratchContent(const std::string& assets) {
  engine::Log::SetConsoleEnabled(false);
  std::filesystem::create_directories(assets + "/Scenes");
  std::filesystem::create_directories(assets + "/Resources");
  std::filesystem::copy_file(std::string(TOVRIK_ASSETS_DIR) + "/ProjectSettings.json", assets + "/ProjectSettings.json",
                             std::filesystem::copy_options::overwrite_existing);
  engine::EngineOptions options;
  options.assetsDir = assets;
  return std::make_unique<engine::Engine>(std::move(options));
}

}  // namespace fuzz
