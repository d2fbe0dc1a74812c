/*
 * Serves assets by bundle name and asset name, keeping the opened bundles in abDic. Loads go
 * through LoadMainAB, which opens the main bundle and its manifest on first use, then the direct
 * dependencies, then the bundle itself; abDic[abName] may be dereferenced only after it returned
 * true. The asset found passes to Hand, which turns a template into a scene instance and otherwise
 * gives the asset or a duplicate. After Unload or ClearAb the next load opens the file again.
 */
#include "publisher/AbManager.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"

namespace ru::tovrik::publisher {

std::string AbManager::mainAbPath() const {
  std::string base = streamingAssetsPath;
  if (base.empty()) base = engine::Engine::Current().assetsDir() + "/StreamingAssets";
  return base + "/";
}

// Logs and returns null on failure. LoadMainAB then gives up if it was the main or the requested
// bundle, but carries on without a dependency.
std::shared_ptr<AssetBundle> AbManager::ReadBundle(const std::string& name) {
  std::string error;
  auto bundle = AssetBundle::LoadFromFile(mainAbPath() + name, error);
  if (!bundle) engine::Log::Error("AbManager: cannot load bundle \"" + name + "\": " + error);
  return bundle;
}

bool AbManager::LoadMainAB(const std::string& abName) {
  if (!IsSafeBundleName(abName)) {
    engine::Log::Error("AbManager: refused the bundle name \"" + abName + "\" (it must be a plain file name)");
    return false;
  }
  // mainAb and bundleManifest are set together: when the manifest fails, mainAb is reset so that
  // the next call tries again instead of reaching the loop below with a null manifest.
  if (!mainAb) {
    mainAb = ReadBundle(MainAbName);
    if (!mainAb) return false;
    std::string error;
    bundleManifest = std::dynamic_pointer_cast<AssetBundleManifest>(
        mainAb->LoadAsset(ManifestAssetName, AssetTypeOf<AssetBundleManifest>(), error));
    if (!bundleManifest) {
      engine::Log::Error("AbManager: the main bundle has no manifest: " + error);
      mainAb.reset();
      return false;
    }
  }
  // Dependencies are not followed further: if A lists B and B lists C, loading A opens B and A.
  // The loop also runs when abName is already in abDic, so a dependency that failed before is
  // tried again.
  for (const std::string& dependency : bundleManifest->GetDirectDependencies(abName)) {
    if (abDic.count(dependency)) continue;
    if (!IsSafeBundleName(dependency)) {
      engine::Log::Error("AbManager: refused the dependency name \"" + dependency + "\" of \"" + abName + "\"");
      continue;
    }
    if (auto bundle = ReadBundle(dependency)) abDic[dependency] = bundle;
  }
  if (!abDic.count(abName)) {
    // The main bundle's file is already open: share it instead of reading it again.
    auto bundle = abName == MainAbName ? mainAb : ReadBundle(abName);
    if (!bundle) return false;
    abDic[abName] = bundle;
  }
  return true;
}

LoadedObject AbManager::Hand(std::shared_ptr<engine::Asset> asset, bool copy) {
  LoadedObject out;
  if (!asset) return out;
  // Tested before copy, because an instance is a new object either way.
  if (auto prefab = std::dynamic_pointer_cast<engine::Prefab>(asset)) {
    out.instance = engine::Instantiate(*prefab);
    if (!out.instance) engine::Log::Error("AbManager: the template \"" + asset->path + "\" could not be built");
    return out;
  }
  if (!copy) {
    out.asset = std::move(asset);
    return out;
  }
  out.asset = DuplicateAsset(*asset);
  if (!out.asset) engine::Log::Error("AbManager: \"" + asset->path + "\" cannot be copied");
  return out;
}

LoadedObject AbManager::LoadRes(const std::string& abName, const std::string& resName) {
  return LoadRes(abName, resName, nullptr);
}

LoadedObject AbManager::LoadRes(const std::string& abName, const std::string& resName, const AssetTypeFilter& type) {
  if (!LoadMainAB(abName)) return {};
  std::string error;
  auto asset = abDic[abName]->LoadAsset(resName, type, error);
  if (!asset) {
    engine::Log::Error("AbManager: \"" + abName + "\" / \"" + resName + "\": " + error);
    return {};
  }
  return Hand(std::move(asset), false);
}

void AbManager::LoadResAsync(const std::string& abName, const std::string& resName,
                             std::function<void(LoadedObject)> action) {
  LoadResAsync(abName, resName, nullptr, std::move(action));
}

void AbManager::LoadResAsync(const std::string& abName, const std::string& resName, const AssetTypeFilter& type,
                             std::function<void(LoadedObject)> action) {
  StartRoutine(ReallyLoadResAsync(abName, resName, type, std::move(action)));
}

// Names, filter and action are taken by value: the coroutine resumes after the caller's references
// may be gone.
engine::Routine AbManager::ReallyLoadResAsync(std::string abName, std::string resName, AssetTypeFilter type,
                                              std::function<void(LoadedObject)> action) {
  if (!LoadMainAB(abName)) {
    if (action) action({});
    co_return;
  }
  auto request = abDic[abName]->LoadAssetAsync(resName, type);
  // A named awaiter: GCC 12 mishandles temporaries with captures inside a co_await expression.
  auto isDone = [request] { return request->isDone(); };
  auto loaded = engine::WaitUntil(isDone);
  co_await loaded;
  // asset() does the decoding and sets the error text, so it must run before error(). If the
  // bundle was unloaded during the wait, the result is an error, since the request holds its own
  // reference to the bundle.
  auto asset = request->asset();
  if (!asset) engine::Log::Error("AbManager: \"" + abName + "\" / \"" + resName + "\": " + request->error());
  LoadedObject copy = Hand(std::move(asset), true);
  if (action) action(std::move(copy));
}

void AbManager::Unload(const std::string& abName) {
  auto it = abDic.find(abName);
  if (it == abDic.end()) return;
  // The main bundle (when it was also loaded by name) keeps its archive for the manifest.
  if (it->second != mainAb) it->second->Unload();
  abDic.erase(it);
}

void AbManager::ClearAb() {
  // The main bundle may be in abDic too and is then unloaded twice; the second call finds its
  // archive already closed.
  for (auto& [name, bundle] : abDic) bundle->Unload();
  abDic.clear();
  if (mainAb) mainAb->Unload();
  mainAb.reset();
  bundleManifest.reset();
}

void AbManager::OnDestroy() {
  ClearAb();
  SingletonAutoMono<AbManager>::OnDestroy();
}

}  // namespace ru::tovrik::publisher
