#pragma once
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/assets/Asset.h"

namespace engine {
class Object;
}

namespace engine {

class Engine;

// Resource database rooted at <assets>/Resources: Load<T>("Prefabs/Windows/WinWindow") finds the file with
// a known extension (.json, .png, .txt, .csv, .gltf, .glb, .ttf, .wav), loads it once and returns the shared
// object; later loads of the same path return the same object. A missing resource returns null quietly;
// a malformed one returns null and logs an error naming the file (and the JSON path of the fault).
//
// Which files exist comes from one listing of the folder, made at the first lookup: templates name many
// strings that are not resources, and probing each extension of each on disk cost thousands of system
// calls a start. Content added or removed while the engine runs is seen after DropCache (live reload)
// or Rescan.
class Resources {
 public:
  // A loader turns a file into an asset; it sets `error` and returns null on failure.
  using Loader = std::function<std::shared_ptr<Asset>(const std::string& file, const std::string& path,
                                                      std::string& error)>;

  explicit Resources(Engine& engine);

  template <class T>
  std::shared_ptr<T> Load(const std::string& path) {
    return std::dynamic_pointer_cast<T>(LoadAsset(path));
  }
  std::shared_ptr<Asset> LoadAsset(const std::string& path);
  // True when a file exists for the path (any known extension).
  bool Exists(const std::string& path) const;
  // Full file name for a resource path, or "" when absent.
  std::string FileFor(const std::string& path) const;
  // Every resource path under a folder ("Prefabs/Windows"), sorted.
  std::vector<std::string> List(const std::string& folder) const;
  // Drops cached assets (objects in use stay alive).
  void UnloadUnused();
  // Drops every cached asset whose path starts with one of the prefixes (all of them when none is
  // given), also those in use (their holders keep them): later loads read the files again. For live
  // reload of edited content.
  void DropCache(const std::vector<std::string>& prefixes = {});
  // Lists the folder again at the next lookup (files were added or removed).
  void Rescan();
  // Reads a data asset's file again into an object already in use (live reload of a record other parts
  // hold): the fields present overwrite, lists are replaced, references load through this database. The
  // object must be of the file's registered type. False (with the reason) when the file is missing,
  // malformed or of another type; the fields read before a type error may have changed.
  bool Reread(const std::string& path, Object& into, std::string& error);
  // Error of the last failed load, "" when it succeeded.
  std::string lastError() const;

  const std::string& root() const { return _root; }

  // Registers a loader for a file extension (".png"); JSON files dispatch on their "type" member.
  static void RegisterLoader(const std::string& extension, Loader loader);

 private:
  Engine& _engine;
  std::string _root;
  mutable std::recursive_mutex _mutex;
  // Which file serves each resource path, and every resource path, sorted.
  struct Index {
    std::unordered_map<std::string, std::string> files;
    std::vector<std::string> paths;
  };
  const Index& Listing() const;

  std::map<std::string, std::shared_ptr<Asset>> _cache;
  mutable std::unique_ptr<Index> _index;
  std::string _lastError;
};

// Engine-wide shortcut: Engine::Current().resources().Load<T>(path).
template <class T>
std::shared_ptr<T> LoadResource(const std::string& path);
Resources& CurrentResources();
template <class T>
std::shared_ptr<T> LoadResource(const std::string& path) {
  return CurrentResources().Load<T>(path);
}

}  // namespace engine
