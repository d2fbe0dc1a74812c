// Data assets by resource path (the "StaticData" record, skin and chest records, any typed JSON asset):
// a broken file is an error naming its JSON path, never a crash.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>

#include "engine/assets/Resources.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "fuzz/FuzzEngine.h"
#include "fuzz/FuzzFolder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string assets = fuzz::ScratchFolder() + "/assets";
  static std::unique_ptr<engine::Engine> engineInstance = fuzz::EngineOnScratchContent(assets);
  fuzz::WriteFile(assets + "/Resources/Fuzz.json", data, size);
  (void)engineInstance->resources().LoadAsset("Fuzz");
  engineInstance->resources().UnloadUnused();
  return 0;
}
