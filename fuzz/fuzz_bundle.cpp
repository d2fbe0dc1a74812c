// Asset bundle files (content shipped or downloaded into the streaming-assets folder).
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <unistd.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "publisher/AssetBundle.h"

// Writes the input to a per-process file, loads it as a bundle, then loads and duplicates each
// asset it lists. Rejected input is a normal result and returns 0. The quiet engine and the file
// name are made once and reused by later inputs.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::unique_ptr<engine::Engine> engineInstance = [] {
    engine::Log::SetConsoleEnabled(false);
    return std::make_unique<engine::Engine>();
  }();
  static const std::string file =
      (std::filesystem::temp_directory_path() / ("tovrik-fuzz-bundle-" + std::to_string(::getpid()))).string();
  {
    // The enclosing block closes the stream, so the bytes are flushed before LoadFromFile opens
    // the file.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
  }
  std::string error;
  auto bundle = ru::tovrik::publisher::AssetBundle::LoadFromFile(file, error);
  if (!bundle) return 0;
  for (const std::string& name : bundle->GetAllAssetNames()) {
    auto asset = bundle->LoadAsset(name, nullptr, error);
    if (asset) ru::tovrik::publisher::DuplicateAsset(*asset);
  }
  return 0;
}
