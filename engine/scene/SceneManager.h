#pragma once
#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Event.h"

namespace engine {

class Engine;
class Scene;

enum class LoadSceneMode { Single, Additive };

// Progress of a background scene load. Progress climbs to 0.9 while the scene's files and the templates it
// uses are read on a worker thread; it holds there while allowSceneActivation is false; once allowed, the
// scene replaces the active one at the end of a frame and progress becomes 1 with isDone.
class AsyncOperation {
 public:
  float progress() const { return _progress.load(); }
  bool isDone() const { return _done.load(); }
  // True when the scene could not be read (logged).
  bool failed() const { return _failed; }
  bool allowSceneActivation = true;
  // Raised once when the operation completes (after the scene-loaded notification).
  Event<> completed;

 private:
  friend class SceneManager;
  std::atomic<float> _progress{0.0f};
  std::atomic<bool> _done{false};
  std::string _name;
  int _buildIndex = -1;
  std::string _path;
  std::future<std::optional<nlohmann::ordered_json>> _loading;
  bool _failed = false;
  std::optional<nlohmann::ordered_json> _loadedContent;
};

// Scenes by name and build index (the build list of assets/ProjectSettings.json; files under
// assets/Scenes/<name>.json). Loads happen at the end of the frame in which they were requested:
// the old scene's objects (except survivors) are destroyed and sceneUnloaded is raised, then the new
// scene's objects are created (Awake/OnEnable) and sceneLoaded is raised; their Start follows next frame.
class SceneManager {
 public:
  explicit SceneManager(Engine& engine);
  ~SceneManager();

  // Requests a load by name or build index; false (logged) when the scene is not in the build list.
  bool LoadScene(const std::string& name);
  bool LoadScene(int buildIndex);
  // Loads immediately (tests and start-up); false (logged) on an unknown scene or a malformed file.
  // Besides the build list it takes any scene file directly under assets/Scenes/ by its plain name
  // (development scenes; build index -1).
  bool LoadSceneNow(const std::string& name);
  // Reads the scene and its templates on a worker thread; activation waits for allowSceneActivation.
  // On the virtual clock the read is complete at the end of the requesting frame (repeatable runs).
  std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);
  std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);

  Scene& GetActiveScene();
  int sceneCountInBuildSettings() const { return int(_buildList.size()); }
  // Name of the build list entry, or "" when out of range.
  std::string NameOfBuildIndex(int buildIndex) const;
  int BuildIndexOf(const std::string& name) const;

  Event<Scene*, LoadSceneMode> sceneLoaded;
  Event<Scene*> sceneUnloaded;

  // Internal: runs at the end of the frame.
  void ProcessPending();
  // Last load error (file and JSON path of the fault), for the command line.
  const std::string& lastError() const { return _lastError; }

 private:
  friend class Engine;
  bool Activate(const std::string& name, int buildIndex, const nlohmann::ordered_json* content);
  using Json = nlohmann::ordered_json;
  Engine& _engine;
  std::vector<std::string> _buildList;
  std::unique_ptr<Scene> _active;
  std::vector<std::unique_ptr<Scene>> _retired;  // unloaded scenes, kept briefly for late readers
  std::optional<std::pair<std::string, int>> _pending;
  std::vector<std::shared_ptr<AsyncOperation>> _async;
  std::string _lastError;
};

}  // namespace engine
