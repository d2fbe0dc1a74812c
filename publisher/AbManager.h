#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>

#include "core/managers/PublisherSingletons.h"
#include "engine/assets/Prefab.h"
#include "publisher/AssetBundle.h"

namespace engine {
class Node;
}

namespace ru::tovrik::publisher {

// What a load hands out: a new instance in the current scene for a template, otherwise an asset.
struct LoadedObject {
  std::shared_ptr<engine::Asset> asset;
  engine::Node* instance = nullptr;
  explicit operator bool() const { return asset || instance; }
};

// How a typed load hands out T: a scene object for a template (T = engine::Node), else a shared asset.
template <class T>
using LoadedAs = std::conditional_t<std::is_same_v<T, engine::Node>, engine::Node*, std::shared_ptr<T>>;

// Loads assets from the bundles in the streaming-assets folder: the main bundle's manifest is read once,
// a bundle is loaded with its direct dependencies, and every loaded bundle is kept by name so none is
// read twice. Bundle and asset names are checked first: one that could leave the bundle folder (a path,
// "..") is refused with an error, and so is a missing bundle or asset (logged, nothing handed out).
class AbManager final : public core::SingletonAutoMono<AbManager> {
 public:
  static constexpr const char* MainAbName = "Android";
  static constexpr const char* ManifestAssetName = "AssetBundleManifest";

  std::map<std::string, std::shared_ptr<AssetBundle>> abDic;
  std::shared_ptr<AssetBundle> mainAb;
  std::shared_ptr<AssetBundleManifest> bundleManifest;
  // Folder of the bundle files; empty: "StreamingAssets" in the engine's assets folder.
  std::string streamingAssetsPath;

  // Synchronous loads: a template's new instance, otherwise the bundle's asset itself.
  LoadedObject LoadRes(const std::string& abName, const std::string& resName);
  LoadedObject LoadRes(const std::string& abName, const std::string& resName, const AssetTypeFilter& type);
  template <class T>
  LoadedAs<T> LoadRes(const std::string& abName, const std::string& resName) {
    if constexpr (std::is_same_v<T, engine::Node>) {
      return LoadRes(abName, resName, AssetTypeOf<engine::Prefab>()).instance;
    } else {
      return std::dynamic_pointer_cast<T>(LoadRes(abName, resName, AssetTypeOf<T>()).asset);
    }
  }

  // Asynchronous loads: the action gets a copy (a new instance for a template, a duplicate otherwise),
  // or an empty result when the load failed.
  void LoadResAsync(const std::string& abName, const std::string& resName, std::function<void(LoadedObject)> action);
  void LoadResAsync(const std::string& abName, const std::string& resName, const AssetTypeFilter& type,
                    std::function<void(LoadedObject)> action);
  template <class T>
  void LoadResAsync(const std::string& abName, const std::string& resName, std::function<void(LoadedAs<T>)> action);

  // Forgets one loaded bundle (assets already taken stay alive); the main bundle is not affected.
  void Unload(const std::string& abName);
  // Forgets every bundle and the manifest; the next load reads the main bundle again.
  void ClearAb();

  // Loads the main bundle if needed, then abName's direct dependencies and abName itself. False
  // (logged) for an unsafe name or a bundle that cannot be read.
  bool LoadMainAB(const std::string& abName);

  void OnDestroy() override;

 private:
  std::string mainAbPath() const;
  std::shared_ptr<AssetBundle> ReadBundle(const std::string& name);
  LoadedObject Hand(std::shared_ptr<engine::Asset> asset, bool copy);
  engine::Routine ReallyLoadResAsync(std::string abName, std::string resName, AssetTypeFilter type,
                                     std::function<void(LoadedObject)> action);
};

template <class T>
void AbManager::LoadResAsync(const std::string& abName, const std::string& resName,
                             std::function<void(LoadedAs<T>)> action) {
  if constexpr (std::is_same_v<T, engine::Node>) {
    LoadResAsync(abName, resName, AssetTypeOf<engine::Prefab>(),
                 [action = std::move(action)](LoadedObject o) { action(o.instance); });
  } else {
    LoadResAsync(abName, resName, AssetTypeOf<T>(), [action = std::move(action)](LoadedObject o) {
      action(std::dynamic_pointer_cast<T>(o.asset));
    });
  }
}

}  // namespace ru::tovrik::publisher
