// Scene files: a broken scene fails to load with an error, never a crash, and leaves the engine usable.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>

#include "engine/assets/Resources.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/scene/SceneManager.h"
#include "fuzz/FuzzFolder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string assets = fuzz::ScratchFolder() + "/scene-assets";
  static std::unique_ptr<engine::Engine> engineInstance = [] {
    engine::Log::SetConsoleEnabled(false);
    std::filesystem::create_directories(assets + "/Scenes");
    std::filesystem::create_directories(assets + "/Resources");
    std::filesystem::copy_file(std::string(TOVRIK_ASSETS_DIR) + "/ProjectSettings.json", assets + "/ProjectSettings.json",
                               std::filesystem::copy_options::overwrite_existing);
    engine::EngineOptions options;
    options.assetsDir = assets;
    return std::make_unique<engine::Engine>(std::move(options));
  }();
  fuzz::WriteFile(assets + "/Scenes/Fuzz.json", data, size);
  engineInstance->resources().UnloadUnused();
  if (engineInstance->scenes().LoadSceneNow("Fuzz")) engineInstance->RunFrames(2);
  return 0;
}
