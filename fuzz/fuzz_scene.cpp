// Scene files: a broken scene fails to load with an error, never a crash, and leaves the engine usable.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>

#include "engine/assets/Resources.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/scene/SceneManager.h"
#include "fuzz/FuzzEngine.h"
#include "fuzz/FuzzFolder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string assets = fuzz::ScratchFolder() + "/scene-assets";
  static std::unique_ptr<engine::Engine> engineInstance = fuzz::EngineOnScratchContent(assets);
  fuzz::WriteFile(assets + "/Scenes/Fuzz.json", data, size);
  engineInstance->resources().UnloadUnused();
  if (engineInstance->scenes().LoadSceneNow("Fuzz")) engineInstance->RunFrames(2);
  return 0;
}
