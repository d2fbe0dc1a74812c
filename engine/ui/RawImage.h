#pragma once
#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "engine/ui/Graphic.h"
#include "engine/ui/UiTextures.h"

namespace engine {

class Texture;

// A texture drawn as it is, with a chosen part of it (uvRect), by resource path or set from code
// (render targets, captured frames).
class RawImage final : public Graphic {
 public:
  std::string texturePath;
  glm::vec4 uvRect{0.0f, 0.0f, 1.0f, 1.0f};
  // Set from code; takes precedence over texturePath.
  std::shared_ptr<const Texture> texture;

  template <class V>
  void Visit(V& v) {
    Graphic::Visit(v);
    v("texture", texturePath);
    v("uvRect", uvRect);
  }

  void Populate(UiDrawList& list, float alpha) const override;

 private:
  mutable UiTextureCache _cache;
};

}  // namespace engine
