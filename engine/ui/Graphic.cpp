#include "engine/ui/Graphic.h"

#include "engine/core/Node.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void Graphic::Awake() { EnsureRectTransform(node()); }

RectTransform* Graphic::rectTransform() const { return node()->GetComponent<RectTransform>(); }

bool Graphic::HitTest(glm::vec2 screenPoint) const {
  RectTransform* rt = rectTransform();
  return rt && rt->ContainsScreenPoint(screenPoint);
}

}  // namespace engine
