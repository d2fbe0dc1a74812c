/*
 * Draws the chosen part of a texture over the whole rectangle.
 */
#include "engine/ui/RawImage.h"

#include "engine/assets/TypeRegistry.h"
#include "engine/core/Node.h"
#include "engine/ui/RectTransform.h"

ENGINE_REGISTER_COMPONENT(engine::RawImage, "RawImage");

namespace engine {

void RawImage::Populate(UiDrawList& list, float alpha) const {
  RectTransform* rt = rectTransform();
  if (!rt) return;
  // The path is looked up only while no texture has been set from code.
  std::shared_ptr<const Texture> tex = texture ? texture : _cache.Get(texturePath, node());
  AddQuad(list, *rt, rt->rect(), alpha, std::move(tex), uvRect);
}

}  // namespace engine
