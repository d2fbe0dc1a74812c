#pragma once
#include <memory>
#include <string>

#include <glm/glm.hpp>

namespace engine {

class Texture;
class Node;

// Texture look-ups of the UI graphics: loads by resource path (a failure is logged once per path change
// and the graphic draws as a flat colour), and reads a texture's size and sprite part.
struct UiTextureCache {
  std::string loadedPath;
  std::shared_ptr<const Texture> texture;
  // The texture for a path ("" gives null), loaded once per change of path.
  std::shared_ptr<const Texture> Get(const std::string& path, const Node* owner);
};
// Width and height in pixels (0, 0 for null).
glm::ivec2 UiTextureSize(const std::shared_ptr<const Texture>& texture);
// The part of the texture a sprite shows (the whole texture otherwise), in 0..1 texture coordinates.
glm::vec4 UiTextureUv(const std::shared_ptr<const Texture>& texture);

}  // namespace engine
