// Bundle manifests: the input is the manifest entry of a main bundle, packed (stored, uncompressed) into
// a bundle file the way `tovrik bundle build` lays it out, then loaded and read like the loader does.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include <zip.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "fuzz/FuzzFolder.h"
#include "publisher/AssetBundle.h"

// Wraps the input in a valid bundle, so the fuzzed bytes reach the manifest reader instead of
// failing at the zip layer. Each call overwrites the same file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::unique_ptr<engine::Engine> engineInstance = [] {
    engine::Log::SetConsoleEnabled(false);
    return std::make_unique<engine::Engine>();
  }();
  const std::string file = fuzz::ScratchFolder() + "/Android";
  // The fixed index names one asset and points it at the entry that holds the input.
  static const std::string index =
      R"({"format":"tovrik-bundle","version":1,"name":"Android","assets":[{"name":"AssetBundleManifest","entry":"assets/manifest.json"}]})";
  int code = 0;
  zip_t* archive = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  if (!archive) return 0;
  std::string manifest(reinterpret_cast<const char*>(data), size);
  for (auto [entry, text] : {std::pair<const char*, const std::string*>{"bundle.json", &index}, {"assets/manifest.json", &manifest}}) {
    // The last argument 0 leaves the buffer with the caller. libzip reads it only in zip_close, so
    // index and manifest must live until then.
    zip_source_t* source = zip_source_buffer(archive, text->data(), text->size(), 0);
    zip_int64_t added = source ? zip_file_add(archive, entry, source, ZIP_FL_OVERWRITE) : -1;
    if (added < 0) {
      // zip_file_add takes over the source only on success; after a failure it must be freed here.
      if (source) zip_source_free(source);
      zip_discard(archive);
      return 0;
    }
    zip_set_file_compression(archive, zip_uint64_t(added), ZIP_CM_STORE, 0);
  }
  if (zip_close(archive) != 0) {
    // A failed zip_close leaves the archive open, so it still has to be discarded.
    zip_discard(archive);
    return 0;
  }
  std::string error;
  auto bundle = ru::tovrik::publisher::AssetBundle::LoadFromFile(file, error);
  if (!bundle) return 0;
  auto asset = bundle->LoadAsset("AssetBundleManifest", nullptr, error);
  if (auto* loaded = dynamic_cast<ru::tovrik::publisher::AssetBundleManifest*>(asset.get()))
    for (const auto& name : loaded->GetAllAssetBundles()) (void)loaded->GetDirectDependencies(name);
  return 0;
}
