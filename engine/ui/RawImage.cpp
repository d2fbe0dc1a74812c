#include "engine/ui/RawImage.h"

#include "engine/assets/TypeRegistry.h"
#include "engine/core/Node.h"
#include "engine/render/UiDrawList.h"
#include "engine/ui/RectTransform.h"

ENGINE_REGISTER_COMPONENT(engine::RawImage, "RawImage");

namespace engine {

void RawImage::Populate(UiDrawList& list, float alpha) const {
  RectTransform* rt = rectTransform();
  if (!rt) return;
  std::shared_ptr<const Texture> tex = texture ? texture : _cache.Get(texturePath, node());
  UiRect r = rt->rect();
  glm::mat3 m = rt->LocalToScreen(true);
  UiQuad quad;
  glm::vec2 local[4] = {{r.x, r.y}, {r.x, r.y + r.height}, {r.x + r.width, r.y + r.height}, {r.x + r.width, r.y}};
  for (int i = 0; i < 4; ++i) {
    glm::vec3 p = m * glm::vec3(local[i], 1.0f);
    quad.corners[i] = {p.x, p.y};
  }
  quad.color = DrawColor(alpha);
  quad.texture = tex;
  quad.uvRect = uvRect;
  list.AddQuad(quad);
}

}  // namespace engine
