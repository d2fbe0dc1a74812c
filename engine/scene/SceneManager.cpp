/*
 * Replaces the active scene with one built from a JSON file. Requests by LoadScene are only noted,
 * and background loads parse their file on a worker thread; ProcessPending later carries out both
 * on the calling thread, while LoadSceneNow goes ahead at once. All of these routes end in
 * Activate, which builds the new roots before it destroys the old ones, so a failed build can put
 * the old scene back.
 */
#include "engine/scene/SceneManager.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/assets/Prefab.h"
#include "engine/assets/Resources.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/scene/Scene.h"

namespace engine {

namespace {
std::optional<Json> ReadSceneFile(const std::string& file, std::string& error) {
  std::ifstream in(file);
  if (!in) {
    error = file + ": the scene file cannot be opened";
    return std::nullopt;
  }
  std::stringstream buffer;
  buffer << in.rdbuf();
  // With exceptions turned off, a syntax error comes back as a discarded value, which the next
  // check turns into an error text.
  Json j = Json::parse(buffer.str(), nullptr, false);
  if (j.is_discarded()) {
    error = file + ": not valid JSON";
    return std::nullopt;
  }
  if (!j.is_object() || !j.contains("roots") || !j["roots"].is_array()) {
    error = file + ": a scene is an object with a \"roots\" array";
    return std::nullopt;
  }
  return j;
}

// Templates named anywhere in a scene, so a background load can read them ahead.
void CollectPrefabPaths(const Json& j, std::vector<std::string>& out) {
  if (j.is_object()) {
    for (auto it = j.begin(); it != j.end(); ++it) {
      // A template named twice is listed twice. A "prefab" key whose value isn't a string is
      // searched like any other value.
      if (it.key() == "prefab" && it.value().is_string()) out.push_back(it.value().get<std::string>());
      else CollectPrefabPaths(it.value(), out);
    }
  } else if (j.is_array()) {
    for (auto& e : j) CollectPrefabPaths(e, out);
  }
}
}  // namespace

SceneManager::SceneManager(Engine& engine) : _engine(engine) {
  _buildList = engine.settings().scenes;
  _active = std::make_unique<Scene>("Untitled", -1, "");
}

SceneManager::~SceneManager() {
  // The workers hold raw pointers to their operation and to the engine's resources, so none may
  // outlive the manager. A caller may still share an operation, so dropping the list alone
  // wouldn't wait for its worker.
  for (auto& op : _async)
    if (op->_loading.valid()) op->_loading.wait();
}

Scene& SceneManager::GetActiveScene() { return *_active; }

std::string SceneManager::NameOfBuildIndex(int buildIndex) const {
  if (buildIndex < 0 || buildIndex >= int(_buildList.size())) return "";
  return _buildList[buildIndex];
}

int SceneManager::BuildIndexOf(const std::string& name) const {
  for (size_t i = 0; i < _buildList.size(); ++i)
    if (_buildList[i] == name) return int(i);
  return -1;
}

bool SceneManager::LoadScene(const std::string& name) {
  int index = BuildIndexOf(name);
  if (index < 0) {
    _lastError = "Scene '" + name + "' couldn't be loaded because it is not in the build list";
    Log::Error(_lastError);
    return false;
  }
  // One slot only: a second request in the same frame replaces the first.
  _pending = std::make_pair(name, index);
  return true;
}

bool SceneManager::LoadScene(int buildIndex) {
  std::string name = NameOfBuildIndex(buildIndex);
  if (name.empty()) {
    _lastError = "Scene with build index " + std::to_string(buildIndex) + " couldn't be loaded: out of range";
    Log::Error(_lastError);
    return false;
  }
  return LoadScene(name);
}

namespace {
// A scene name that can only name a file directly in the scenes folder (development scenes outside the
// build list are loaded by name; a name never walks into other folders).
bool IsPlainSceneName(const std::string& name) {
  if (name.empty() || name.size() > 128 || name[0] == '.') return false;
  // The unsigned type matters: isalnum is undefined for negative values, which a plain char can
  // hold for non-ASCII bytes. "Level_2-b" passes; "a/b", ".hidden" and "a..b" don't.
  for (unsigned char c : name)
    if (!(std::isalnum(c) || c == '_' || c == '-' || c == '.')) return false;
  return name.find("..") == std::string::npos;
}
}  // namespace

bool SceneManager::LoadSceneNow(const std::string& name) {
  int index = BuildIndexOf(name);
  if (index < 0) {
    std::error_code ec;
    // The error_code overload reports a file system failure as false instead of throwing.
    if (IsPlainSceneName(name) && std::filesystem::is_regular_file(_engine.assetsDir() + "/Scenes/" + name + ".json", ec))
      return Activate(name, -1, nullptr);
    _lastError = "Scene '" + name + "' couldn't be loaded because it is not in the build list";
    Log::Error(_lastError);
    return false;
  }
  return Activate(name, index, nullptr);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex) {
  std::string name = NameOfBuildIndex(buildIndex);
  if (name.empty()) {
    Log::Error("Scene with build index " + std::to_string(buildIndex) + " couldn't be loaded: out of range");
    return nullptr;
  }
  return LoadSceneAsync(name);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name) {
  int index = BuildIndexOf(name);
  if (index < 0) {
    Log::Error("Scene '" + name + "' couldn't be loaded because it is not in the build list");
    return nullptr;
  }
  auto op = std::make_shared<AsyncOperation>();
  op->_name = name;
  op->_buildIndex = index;
  op->_path = _engine.assetsDir() + "/Scenes/" + name + ".json";
  AsyncOperation* raw = op.get();
  Resources* resources = &_engine.resources();
  // The name, index and path are set before the worker starts, and it reaches the operation
  // through a raw pointer, as a shared one would make the operation own itself through its future.
  // The entry in _async keeps it alive until ProcessPending has taken the result.
  op->_loading = std::async(std::launch::async, [raw, resources]() -> std::optional<Json> {
    std::string error;
    auto content = ReadSceneFile(raw->_path, error);
    if (!content) {
      Log::Error(error);
      return std::nullopt;
    }
    raw->_progress = 0.3f;
    std::vector<std::string> prefabs;
    CollectPrefabPaths(*content, prefabs);
    for (size_t i = 0; i < prefabs.size(); ++i) {
      resources->LoadAsset(prefabs[i]);
      // Templates fill the span from 0.3 to 0.9: after the second of four, progress is 0.3 + 0.6 *
      // 2 / 4 = 0.6.
      raw->_progress = 0.3f + 0.6f * float(i + 1) / float(prefabs.size());
    }
    raw->_progress = 0.9f;
    return content;
  });
  _async.push_back(op);
  return op;
}

void SceneManager::ProcessPending() {
  // On the virtual clock a frame takes no set wall time, so the frame in which a background load lands
  // would depend on the machine's load: there it lands in the first frame after it started.
  const bool deterministic = _engine.virtualClock() != nullptr;
  for (size_t i = 0; i < _async.size();) {
    // A copy of the shared pointer, so the operation survives its removal from the list below.
    // Walking by index also stays valid when a handler run by Activate starts another load and the
    // vector grows.
    auto op = _async[i];
    if (op->_loading.valid() &&
        (deterministic || op->_loading.wait_for(std::chrono::seconds(0)) == std::future_status::ready)) {
      // Keep the parsed scene in the operation until activation is allowed.
      auto content = op->_loading.get();
      if (!content) {
        op->_failed = true;
        op->_done = true;
        _async.erase(_async.begin() + long(i));
        continue;
      }
      op->_progress = 0.9f;
      op->_loadedContent = std::move(content);
    }
    if (op->_loadedContent && op->allowSceneActivation) {
      Activate(op->_name, op->_buildIndex, &*op->_loadedContent);
      op->_loadedContent.reset();
      op->_progress = 1.0f;
      op->_done = true;
      _async.erase(_async.begin() + long(i));
      op->completed.Raise();
      continue;
    }
    ++i;
  }
  // Handled after the background loads, so when both are due in one frame the requested scene is
  // the one left active.
  if (_pending) {
    auto [name, index] = *_pending;
    // Emptied before activation, so that a LoadScene call from a scene event is kept for the next
    // run and not wiped here.
    _pending.reset();
    Activate(name, index, nullptr);
  }
}

// With null content the file is read here; otherwise the caller's JSON is used and must stay alive
// until this returns. A read failure returns before anything has changed.
bool SceneManager::Activate(const std::string& name, int buildIndex, const Json* content) {
  std::string file = _engine.assetsDir() + "/Scenes/" + name + ".json";
  std::optional<Json> loaded;
  if (!content) {
    std::string error;
    loaded = ReadSceneFile(file, error);
    if (!loaded) {
      _lastError = error;
      Log::Error(error);
      return false;
    }
    content = &*loaded;
  }
  // Build the new scene first (no creation steps yet) so that a malformed file leaves the old scene running.
  auto fresh = std::make_unique<Scene>(name, buildIndex, file);
  auto old = std::move(_active);
  // The new scene becomes active before its nodes are built, as the clean-up after an error looks
  // for the built roots in _active.
  _active = std::move(fresh);
  _engine.BeginBuild();
  std::string error;
  const Json& roots = (*content)["roots"];
  // Stops at the first root that fails. The position passed along, such as "/roots/2" after the
  // file name, tells which one it was.
  for (size_t i = 0; i < roots.size() && error.empty(); ++i) {
    std::string nodeError;
    if (!BuildFromJson(roots[i], nullptr, file + " /roots/" + std::to_string(i), nodeError)) error = nodeError;
  }
  if (!error.empty()) {
    // Walks a copy of the root list, so destroying a root can't disturb the loop. The old scene's
    // objects weren't touched, and moving it back restores it; EndBuild closes the build on this
    // path too.
    for (Node* root : _active->GetRootGameObjects()) _engine.DestroyImmediate(root);
    _active = std::move(old);
    _engine.EndBuild(nullptr);
    _lastError = error;
    Log::Error("Scene '" + name + "' failed to load: " + error);
    return false;
  }
  // Unload the old scene: its objects (not the survivors) go, then the notification.
  if (old) {
    for (Node* root : old->GetRootGameObjects()) _engine.DestroyImmediate(root);
    old->_loaded = false;
    // Handlers still get a valid Scene here, with its roots destroyed and isLoaded() false, while
    // GetActiveScene() already returns the new one.
    sceneUnloaded.Raise(old.get());
  }
  _engine.EndBuild(nullptr);
  sceneLoaded.Raise(_active.get(), LoadSceneMode::Single);
  _retired.push_back(std::move(old));
  // The last two unloaded scenes stay allocated; a third unload frees the oldest, and pointers to
  // it end there.
  if (_retired.size() > 2) _retired.erase(_retired.begin());
  _lastError.clear();
  return true;
}

}  // namespace engine
