/*
 * Draws the sprite as one quad over the element's rectangle, shrunk to the texture's proportions
 * when preserveAspect is on.
 */
#include "engine/ui/Image.h"

#include "engine/assets/TypeRegistry.h"
#include "engine/core/Node.h"
#include "engine/ui/RectTransform.h"

ENGINE_REGISTER_COMPONENT(engine::Image, "Image");

namespace engine {

void Image::Populate(UiDrawList& list, float alpha) const {
  RectTransform* rt = rectTransform();
  if (!rt) return;
  auto texture = _texture.Get(sprite, node());
  UiRect r = rt->rect();
  glm::ivec2 size = UiTextureSize(texture);
  if (preserveAspect && size.x > 0 && size.y > 0 && r.width > 0 && r.height > 0) {
    float aspect = float(size.x) / float(size.y);
    glm::vec2 s = r.size();
    // Only the side that is too long shrinks. A 200 x 100 texture in a 300 x 100 rectangle has 3 >
    // 2, so the width becomes 200, with 50 free on either side.
    if (s.x / s.y > aspect) s.x = s.y * aspect;
    else s.y = s.x / aspect;
    glm::vec2 c = r.center();
    r = UiRect{c.x - s.x * 0.5f, c.y - s.y * 0.5f, s.x, s.y};
  }
  AddQuad(list, *rt, r, alpha, texture, UiTextureUv(texture));
}

}  // namespace engine
