#include "engine/ui/UiTextures.h"

#include "engine/assets/Resources.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#if __has_include("engine/render/Texture.h")
#include "engine/render/Texture.h"
#define TOVRIK_UI_TEXTURES 1
#endif

namespace engine {

std::shared_ptr<const Texture> UiTextureCache::Get(const std::string& path, const Node* owner) {
  if (path.empty()) {
    loadedPath.clear();
    texture.reset();
    return nullptr;
  }
  if (path == loadedPath) return texture;
  loadedPath = path;
  texture.reset();
#ifdef TOVRIK_UI_TEXTURES
  if (Engine* engine = Engine::TryCurrent()) texture = engine->resources().Load<Texture>(path);
#endif
  if (!texture) Log::Warning("UI: no texture \"" + path + "\" for \"" + (owner ? owner->name : std::string()) + "\"");
  return texture;
}

glm::ivec2 UiTextureSize(const std::shared_ptr<const Texture>& texture) {
#ifdef TOVRIK_UI_TEXTURES
  if (texture) return {texture->width(), texture->height()};
#endif
  return {0, 0};
}

glm::vec4 UiTextureUv(const std::shared_ptr<const Texture>& texture) {
#ifdef TOVRIK_UI_TEXTURES
  if (auto* sprite = dynamic_cast<const Sprite*>(texture.get())) return sprite->uvRect();
#endif
  return {0.0f, 0.0f, 1.0f, 1.0f};
}

}  // namespace engine
