/*
 * Gives drawn elements their rectangle, tap test and quad output. Derived classes choose the
 * rectangle and texture, and AddQuad maps them to the screen.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/Node.h"
#include "engine/render/UiDrawList.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void Graphic::Awake() { EnsureRectTransform(node()); }

RectTransform* Graphic::rectTransform() const { return node()->GetComponent<RectTransform>(); }

bool Graphic::HitTest(glm::vec2 screenPoint) const {
  RectTransform* rt = rectTransform();
  return rt && rt->ContainsScreenPoint(screenPoint);
}

void Graphic::AddQuad(UiDrawList& list, const RectTransform& rt, const UiRect& rect, float alpha,
                      std::shared_ptr<const Texture> texture, const glm::vec4& uvRect) const {
  // The visual matrix includes the press feedback scale. HitTest goes through the matrix without
  // it, so the tap area does not shrink or grow with the picture.
  glm::mat3 m = rt.LocalToScreen(true);
  UiQuad quad;
  // Corners run from (x, y) up the left side, then across and down the right.
  glm::vec2 local[4] = {{rect.x, rect.y}, {rect.x, rect.y + rect.height}, {rect.x + rect.width, rect.y + rect.height},
                        {rect.x + rect.width, rect.y}};
  for (int i = 0; i < 4; ++i) {
    glm::vec3 p = m * glm::vec3(local[i], 1.0f);
    quad.corners[i] = {p.x, p.y};
  }
  quad.color = DrawColor(alpha);
  quad.texture = std::move(texture);
  quad.uvRect = uvRect;
  list.AddQuad(quad);
}

}  // namespace engine
