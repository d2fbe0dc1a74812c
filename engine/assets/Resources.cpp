/*
 * Turns resource paths into shared asset objects. A path is resolved through an index of the
 * resource folder; the file's extension, and for JSON its "type" member, then decides how the
 * asset is made, and the result is cached under its path. Data assets load the assets they refer
 * to while being read, so a load can re-enter LoadAsset on the same thread; the recursive mutex
 * around index, cache and last error permits that. DropCache and Rescan discard the index, and the
 * next lookup builds it again.
 */
#include "engine/assets/Resources.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/assets/Prefab.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/json/Json.h"

namespace engine {

namespace fs = std::filesystem;

namespace {
// A function-local static exists from its first use, so loaders can be registered during static
// initialisation in any order.
std::map<std::string, Resources::Loader>& Loaders() {
  static std::map<std::string, Resources::Loader> loaders;
  return loaders;
}

// The order is a priority: with both "UI/Star.json" (rank 0) and "UI/Star.png" (rank 1) present,
// "UI/Star" means the JSON file.
const std::vector<std::string>& Extensions() {
  static const std::vector<std::string> extensions = {".json", ".png", ".txt", ".csv", ".gltf", ".glb",
                                                      ".ttf", ".glsl", ".bytes", ".wav"};
  return extensions;
}

// Binary mode keeps the bytes as stored; out is untouched when the file cannot be opened.
bool ReadFile(const std::string& file, std::string& out) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::stringstream buffer;
  buffer << in.rdbuf();
  out = buffer.str();
  return true;
}

// Data assets reference other assets by path; templates are not instantiated here.
class AssetContext final : public SerializationContext {
 public:
  explicit AssetContext(Resources& resources) : _resources(resources) {}
  Json WriteReference(const Object*) override { return nullptr; }
  void ReadReference(const Json&, std::function<void(Object*)>) override {}
  std::shared_ptr<Asset> LoadAsset(const std::string& path) override { return _resources.LoadAsset(path); }
  void BindCalls(std::vector<PersistentCall>&) override {}

 private:
  Resources& _resources;
};
}  // namespace

Resources& CurrentResources() { return Engine::Current().resources(); }

void Resources::RegisterLoader(const std::string& extension, Loader loader) { Loaders()[extension] = std::move(loader); }

Resources::Resources(Engine& engine) : _engine(engine), _root(engine.assetsDir() + "/Resources") {}

// The returned reference dies when Rescan or DropCache resets the index, so callers keep holding
// _mutex while they use it.
const Resources::Index& Resources::Listing() const {
  std::lock_guard lock(_mutex);
  if (_index) return *_index;
  auto index = std::make_unique<Index>();
  auto rank = [](const std::string& ext) {
    auto it = std::find(Extensions().begin(), Extensions().end(), ext);
    return it == Extensions().end() ? -1 : int(it - Extensions().begin());
  };
  std::unordered_map<std::string, int> bestRank;
  std::error_code ec;
  // Folder links are followed like the paths a load opens; the depth bound stops a link loop.
  constexpr int MAX_DEPTH = 32;
  fs::recursive_directory_iterator it(
      _root, fs::directory_options::follow_directory_symlink | fs::directory_options::skip_permission_denied, ec);
  fs::recursive_directory_iterator end;
  for (; !ec && it != end; it.increment(ec)) {
    if (it.depth() >= MAX_DEPTH) it.disable_recursion_pending();
    // Kept apart from ec, which ends the walk: an entry whose type cannot be read, such as a
    // broken link, is only skipped.
    std::error_code typeError;
    if (!it->is_regular_file(typeError)) continue;
    const fs::path& file = it->path();
    int r = rank(file.extension().string());
    if (r < 0) continue;
    const std::string& name = file.native();
    // Cutting the root off as text avoids fs::relative, which resolves links and would rename
    // files reached through a linked folder.
    std::string relative = name.compare(0, _root.size() + 1, _root + "/") == 0
                               ? name.substr(_root.size() + 1)
                               : fs::relative(file, _root, typeError).generic_string();
    // Only the last extension goes: "Audio/hit.v2.wav" becomes "Audio/hit.v2".
    std::string path = relative.substr(0, relative.size() - file.extension().string().size());
    auto [best, fresh] = bestRank.emplace(path, r);
    if (fresh) index->paths.push_back(path);
    // The walk order is unspecified, so a better-ranked file met later replaces the earlier one,
    // while the path stays listed once.
    if (fresh || r < best->second) {
      best->second = r;
      index->files[path] = _root + "/" + relative;
    }
  }
  // List searches this by bisection and needs the order.
  std::sort(index->paths.begin(), index->paths.end());
  _index = std::move(index);
  return *_index;
}

void Resources::Rescan() {
  std::lock_guard lock(_mutex);
  _index.reset();
}

std::string Resources::FileFor(const std::string& path) const {
  // Any ".." is refused, even inside a name like "a..b", and so is a leading slash. The empty test
  // must come first, since front() needs a character.
  if (path.empty() || path.find("..") != std::string::npos || path.front() == '/') return "";
  std::lock_guard lock(_mutex);
  const Index& index = Listing();
  auto it = index.files.find(path);
  // Only unusual spellings pay for normalising: "UI//Star" misses at first, then is found as
  // "UI/Star".
  if (it == index.files.end() && (path.find("//") != std::string::npos || path.find("./") != std::string::npos ||
                                  path.back() == '/'))
    it = index.files.find(fs::path(path).lexically_normal().generic_string());
  return it == index.files.end() ? "" : it->second;
}

bool Resources::Exists(const std::string& path) const { return !FileFor(path).empty(); }

std::string Resources::lastError() const {
  std::lock_guard lock(_mutex);
  return _lastError;
}

// Changes the object in place and leaves the cache alone, so existing holders see the new values.
bool Resources::Reread(const std::string& path, Object& into, std::string& error) {
  std::lock_guard lock(_mutex);
  std::string file = FileFor(path);
  std::string text;
  if (file.empty() || !ReadFile(file, text)) {
    error = "no resource at \"" + path + "\"";
    return false;
  }
  Json j = Json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    error = file + ": not a valid JSON object";
    return false;
  }
  const TypeInfo* info = TypeRegistry::Instance().Find(j.value("type", std::string()));
  // isInstance also accepts an object of a class derived from the file's type.
  if (!info || info->isComponent || !info->read || !info->isInstance(&into)) {
    error = file + ": /type: not the type of the object in use";
    return false;
  }
  std::vector<std::string> errors;
  AssetContext context(*this);
  JsonReader reader(j, errors, &context);
  info->read(&into, reader);
  // The file is named once, before the first fault: "file: first; second".
  for (auto& e : errors) error += (error.empty() ? file + ": " : "; ") + e;
  return errors.empty();
}

std::shared_ptr<Asset> Resources::LoadAsset(const std::string& path) {
  std::lock_guard lock(_mutex);
  if (auto it = _cache.find(path); it != _cache.end()) return it->second;
  _lastError.clear();
  std::string file = FileFor(path);
  if (file.empty()) {
    _lastError = "no resource at \"" + path + "\"";
    return nullptr;
  }
  std::string ext = fs::path(file).extension().string();
  std::string error;
  std::shared_ptr<Asset> asset;
  // Registered loaders are asked first, so one for ".json" or ".txt" would replace the built-in
  // handling below.
  if (auto loader = Loaders().find(ext); loader != Loaders().end()) {
    asset = loader->second(file, path, error);
  } else if (ext == ".json") {
    std::string text;
    if (!ReadFile(file, text)) {
      error = "cannot be read";
    } else {
      Json j = Json::parse(text, nullptr, false);
      if (j.is_discarded() || !j.is_object()) {
        error = "not a valid JSON object";
      } else {
        // Without a "type", a "root" member makes the document a Prefab; with neither, the type is
        // empty and the file is kept as text.
        std::string type = StringMember(j, "type", j.contains("root") ? "Prefab" : "");
        if (j.contains("type") && !j["type"].is_string()) {
          error = "/type: expected a string";
        } else if (type == "Prefab") {
          if (!j.contains("root") || !j["root"].is_object()) {
            error = "/root: a template needs a \"root\" node object";
          } else {
            auto prefab = std::make_shared<Prefab>();
            prefab->root = std::move(j["root"]);
            asset = prefab;
          }
        } else if (type.empty()) {
          // A plain JSON document read as text.
          auto textAsset = std::make_shared<TextAsset>();
          textAsset->text = std::move(text);
          asset = textAsset;
        } else if (const TypeInfo* info = TypeRegistry::Instance().Find(type); info && !info->isComponent && info->create) {
          // The registry makes plain Objects, so the cast checks for an Asset. Until it succeeds,
          // made owns the object and frees it on the error path.
          std::unique_ptr<Object> made = info->create();
          auto* raw = dynamic_cast<Asset*>(made.get());
          if (!raw) {
            error = "/type: \"" + type + "\" is not an asset type";
          } else {
            // Ownership passes from the unique_ptr to the shared_ptr; without the release both
            // would delete the object.
            made.release();
            asset.reset(raw);
            // Cache before reading so that assets referring back to this one find it.
            asset->path = path;
            _cache[path] = asset;
            std::vector<std::string> errors;
            AssetContext context(*this);
            JsonReader reader(j, errors, &context);
            if (info->read) info->read(asset.get(), reader);
            if (!errors.empty()) {
              // Takes the half-read asset out again so that a later load starts afresh; the null
              // asset leads to the error branch below.
              _cache.erase(path);
              asset.reset();
              for (auto& e : errors) error += (error.empty() ? "" : "; ") + e;
            }
          }
        } else {
          error = "/type: unknown asset type \"" + type + "\"";
        }
      }
    }
  } else if (ext == ".txt" || ext == ".csv" || ext == ".glsl" || ext == ".bytes") {
    auto textAsset = std::make_shared<TextAsset>();
    if (ReadFile(file, textAsset->text)) asset = textAsset;
    else error = "cannot be read";
  } else {
    error = "no loader for \"" + ext + "\" files";
  }
  if (!asset) {
    _lastError = file + ": " + (error.empty() ? "failed to load" : error);
    Log::Error("Resources: " + _lastError);
    return nullptr;
  }
  // Repeats what a data asset already got before its read; the other kinds get their path and
  // cache entry here.
  asset->path = path;
  _cache[path] = asset;
  return asset;
}

std::vector<std::string> Resources::List(const std::string& folder) const {
  // "Prefabs/Windows/" and "Prefabs/Windows" both end up as "Prefabs/Windows/"; the closing slash
  // keeps "Prefabs/WindowsOld" out. An empty folder or "." lists everything.
  std::string prefix = fs::path(folder).lexically_normal().generic_string();
  while (!prefix.empty() && prefix.back() == '/') prefix.pop_back();
  if (prefix == ".") prefix.clear();
  if (!prefix.empty()) prefix += '/';
  std::lock_guard lock(_mutex);
  const auto& paths = Listing().paths;
  // Paths sharing a prefix are neighbours in sorted order, so the scan stops at the first
  // mismatch.
  auto first = std::lower_bound(paths.begin(), paths.end(), prefix);
  auto last = first;
  while (last != paths.end() && last->compare(0, prefix.size(), prefix) == 0) ++last;
  return std::vector<std::string>(first, last);
}

void Resources::UnloadUnused() {
  std::lock_guard lock(_mutex);
  for (auto it = _cache.begin(); it != _cache.end();) {
    // A count of 1 means only the cache holds it. An asset freed by erasing a later entry stays
    // until the next call.
    if (it->second.use_count() == 1) it = _cache.erase(it);
    else ++it;
  }
}

void Resources::DropCache(const std::vector<std::string>& prefixes) {
  std::lock_guard lock(_mutex);
  // Edited content may also have gained or lost files.
  _index.reset();
  for (auto it = _cache.begin(); it != _cache.end();) {
    bool drop = prefixes.empty();
    // Prefixes are plain text, not folders: "UI/Star" also drops "UI/Stars".
    for (const auto& prefix : prefixes) drop = drop || it->first.rfind(prefix, 0) == 0;
    it = drop ? _cache.erase(it) : std::next(it);
  }
}

}  // namespace engine
