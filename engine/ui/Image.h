#pragma once
#include <memory>
#include <string>

#include "engine/ui/Graphic.h"
#include "engine/ui/UiTextures.h"

namespace engine {

class Texture;

// A sprite (a texture by resource path, "Icons/Skins/Red") or, without one, a flat colour rectangle.
class Image final : public Graphic {
 public:
  std::string sprite;  // resource path of the texture; empty: flat colour
  bool preserveAspect = false;

  template <class V>
  void Visit(V& v) {
    Graphic::Visit(v);
    v("sprite", sprite);
    v("preserveAspect", preserveAspect);
  }

  // Shows another sprite (resource path); an unknown path draws the flat colour and is logged once.
  void SetSprite(const std::string& path) { sprite = path; }
  void Populate(UiDrawList& list, float alpha) const override;

 private:
  mutable UiTextureCache _texture;
};

}  // namespace engine
