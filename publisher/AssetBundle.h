#pragma once
#include <atomic>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/json/Json.h"

typedef struct zip zip_t;

namespace ru::tovrik::publisher {

// The main bundle's manifest: every bundle with its direct dependencies.
class AssetBundleManifest final : public engine::Asset {
 public:
  std::map<std::string, std::vector<std::string>> dependencies;
  // Direct dependencies of a bundle (one level); empty for a bundle the manifest does not know.
  std::vector<std::string> GetDirectDependencies(const std::string& bundle) const;
  std::vector<std::string> GetAllAssetBundles() const;
};

// Which asset types a load accepts (null: any).
using AssetTypeFilter = std::function<bool(const engine::Asset*)>;
template <class T>
AssetTypeFilter AssetTypeOf() {
  return [](const engine::Asset* a) { return dynamic_cast<const T*>(a) != nullptr; };
}

// Is this usable as a bundle or asset name? Non-empty, at most 128 characters, no path separators,
// no "..", no leading '.', no control characters: a name can never leave the bundle folder.
bool IsSafeBundleName(const std::string& name);

// Bundle archive format (a zip file): "bundle.json" lists the assets
//   {"format":"tovrik-bundle","version":1,"name":"props","assets":[{"name":"Crate","entry":"assets/Crate.json"}]}
// and each asset is one entry. An entry's extension gives its kind: .json is a template
// ({"type":"Prefab","root":{...}} or {"root":{...}}), a data record ({"type":<registered asset type>, ...}),
// the manifest ({"type":"AssetBundleManifest","bundles":{"props":{"dependencies":["materials"]}}}) or
// otherwise a text; .txt/.csv are texts; .png/.jpg are textures.
class AssetBundle {
 public:
  static constexpr const char* INDEX_ENTRY = "bundle.json";
  static constexpr const char* FORMAT = "tovrik-bundle";
  // Limits of one bundle file, checked when it is opened: an entry's uncompressed size, the sum over all
  // entries (a small archive that inflates to gigabytes), and the number of entries.
  static constexpr size_t MAX_ENTRY_BYTES = 64u * 1024u * 1024u;
  static constexpr uint64_t MAX_TOTAL_BYTES = 512ull * 1024u * 1024u;
  static constexpr int64_t MAX_ENTRIES = 10000;

  // One asynchronous asset load: the entry is read and parsed on a worker thread; the asset is made on
  // the main thread when asked for after isDone().
  class Request {
   public:
    bool isDone() const;
    // The loaded asset (null with error set on failure). Main thread, after isDone().
    std::shared_ptr<engine::Asset> asset();
    const std::string& error() const { return _error; }

   private:
    friend class AssetBundle;
    std::shared_ptr<AssetBundle> _bundle;
    std::string _name;
    AssetTypeFilter _filter;
    struct Read {
      std::mutex mutex;
      bool done = false;
      std::optional<std::string> bytes;
    };
    std::shared_ptr<Read> _read;
    bool _resolved = false;
    std::shared_ptr<engine::Asset> _asset;
    std::string _error;
  };

  ~AssetBundle();
  // Opens a bundle file; null with error set when it is missing or not a valid bundle.
  static std::shared_ptr<AssetBundle> LoadFromFile(const std::string& file, std::string& error);
  // Bundle files opened so far in this process (tests: a bundle is read once).
  static uint64_t filesOpened();

  const std::string& name() const { return _name; }
  const std::string& file() const { return _file; }
  bool Contains(const std::string& assetName) const;
  std::vector<std::string> GetAllAssetNames() const;

  // The bundle's asset by name (the same object on every load until Unload). Null with error set when
  // the name is unsafe or absent, the entry is malformed, or the asset is not of an accepted type.
  std::shared_ptr<engine::Asset> LoadAsset(const std::string& assetName, const AssetTypeFilter& filter,
                                           std::string& error);
  std::shared_ptr<Request> LoadAssetAsync(const std::string& assetName, const AssetTypeFilter& filter);

  // Closes the archive and forgets the loaded assets; assets already handed out stay alive (they are
  // shared). Later loads from this object fail.
  void Unload();
  bool unloaded() const;

 private:
  AssetBundle() = default;
  std::optional<std::string> ReadEntry(const std::string& entry, std::string& error);
  std::shared_ptr<engine::Asset> Decode(const std::string& assetName, const std::string& entry,
                                        const std::string& bytes, std::string& error);
  std::shared_ptr<engine::Asset> Finish(const std::string& assetName, std::shared_ptr<engine::Asset> asset,
                                        const AssetTypeFilter& filter, std::string& error);

  std::weak_ptr<AssetBundle> _self;
  std::string _name;
  std::string _file;
  std::map<std::string, std::string> _entries;  // asset name -> entry
  mutable std::mutex _mutex;                    // guards the archive (read from worker threads)
  zip_t* _zip = nullptr;
  std::map<std::string, std::shared_ptr<engine::Asset>> _loaded;
};

// A copy of an asset: texts, templates, manifests and registered data records (through their fields).
// Null for an asset that cannot be copied.
std::shared_ptr<engine::Asset> DuplicateAsset(const engine::Asset& asset);

// Builds bundle files from asset folders: every sub-folder of sourceDir with a safe name becomes the
// bundle of that name holding its files (asset name = file name without extension; an optional
// "bundle.json" there gives {"dependencies": [...]}); the main bundle "Android" gets the manifest. Files
// are written through temporary files. False with error set on the first problem.
bool BuildBundles(const std::string& sourceDir, const std::string& outDir, std::vector<std::string>& made,
                  std::string& error);

}  // namespace ru::tovrik::publisher
