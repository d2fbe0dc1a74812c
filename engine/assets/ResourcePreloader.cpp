/*
 * Loads each listed path at Awake and follows the names inside templates to further resources,
 * leaving the results in the shared cache. A path that is no resource is taken as a folder and
 * expanded. One set of visited paths serves the whole walk, so templates that name each other end
 * the recursion and a path counts once.
 */
#include "engine/assets/ResourcePreloader.h"

#include "engine/assets/Prefab.h"
#include "engine/assets/Resources.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/json/Json.h"
#include "engine/render/Font.h"
#include "engine/render/RenderSystem.h"

namespace engine {

namespace {

// Every string in a template description that names an existing resource.
void CollectNamedResources(const Json& j, const Resources& resources, std::vector<std::string>& out) {
  if (j.is_string()) {
    const std::string& s = j.get_ref<const std::string&>();
    // The cheap tests run first to spare lookups. Repeats may be pushed; Preload drops them.
    if (!s.empty() && s.size() < 256 && s.front() != '/' && resources.Exists(s)) out.push_back(s);
  } else if (j.is_array() || j.is_object()) {
    for (const auto& item : j) CollectNamedResources(item, resources, out);
  }
}

}  // namespace

void ResourcePreloader::Awake() {
  size_t loaded = 0;
  std::set<std::string> seen;
  for (const auto& path : paths) loaded += Preload(path, seen);
  // Fonts are for a drawn game: one drawn now, or one whose window is still being made.
  Engine* engine = Engine::TryCurrent();
  if (auto* rs = RenderSystem::TryCurrent(); rs && (rs->gpu() || (engine && !engine->headless()))) {
    Font::Default();
    Font::DefaultBold();
  }
  Log::Info("ResourcePreloader: " + std::to_string(loaded) + " assets ready on \"" + node()->name + "\"");
}

size_t ResourcePreloader::Preload(const std::string& path) {
  std::set<std::string> seen;
  return Preload(path, seen);
}

size_t ResourcePreloader::Preload(const std::string& path, std::set<std::string>& seen) {
  // Marked before loading, so a template that leads back to itself returns 0 here.
  if (!seen.insert(path).second) return 0;
  Resources& resources = CurrentResources();
  // A file wins over a folder of the same name: "UI" is listed only when no file serves it.
  if (!resources.Exists(path)) {
    std::vector<std::string> inside = resources.List(path);
    if (inside.empty()) {
      Log::Warning("ResourcePreloader: nothing at \"" + path + "\"");
      return 0;
    }
    size_t n = 0;
    for (const auto& p : inside) n += Preload(p, seen);
    return n;
  }
  auto asset = resources.LoadAsset(path);
  if (!asset) return 0;
  size_t n = 1;
  if (auto* prefab = dynamic_cast<const Prefab*>(asset.get())) {
    std::vector<std::string> named;
    CollectNamedResources(prefab->root, resources, named);
    for (const auto& p : named) n += Preload(p, seen);
  }
  return n;
}

ENGINE_REGISTER_COMPONENT(ResourcePreloader, "ResourcePreloader");

}  // namespace engine
