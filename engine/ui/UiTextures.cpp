/*
 * Resolves texture paths for UI graphics through the engine's resources and answers size and UV
 * queries with usable defaults when there is no texture.
 */
#include "engine/ui/UiTextures.h"

#include "engine/assets/Resources.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/render/Texture.h"

namespace engine {

std::shared_ptr<const Texture> UiTextureCache::Get(const std::string& path, const Node* owner) {
  if (path.empty()) {
    loadedPath.clear();
    texture.reset();
    return nullptr;
  }
  if (path == loadedPath) return texture;
  // Stored before loading, so a failed path counts as seen too: the next call with it returns null
  // without another load or warning.
  loadedPath = path;
  texture.reset();
  if (Engine* engine = Engine::TryCurrent()) texture = engine->resources().Load<Texture>(path);
  if (!texture) Log::Warning("UI: no texture \"" + path + "\" for \"" + (owner ? owner->name : std::string()) + "\"");
  return texture;
}

glm::ivec2 UiTextureSize(const std::shared_ptr<const Texture>& texture) {
  if (texture) return {texture->width(), texture->height()};
  return {0, 0};
}

glm::vec4 UiTextureUv(const std::shared_ptr<const Texture>& texture) {
  if (auto* sprite = dynamic_cast<const Sprite*>(texture.get())) return sprite->uvRect();
  return {0.0f, 0.0f, 1.0f, 1.0f};
}

}  // namespace engine
