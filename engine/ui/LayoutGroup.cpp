/*
 * Lines up child rectangles in one pass: collect the active children, measure them, optionally
 * resize the group, then place each from the top-left corner. Row and column share the code by
 * indexing vectors with a main and a cross axis, 0 for x and 1 for y.
 */
#include "engine/ui/LayoutGroup.h"

#include "engine/assets/TypeRegistry.h"
#include "engine/core/Node.h"
#include "engine/ui/RectTransform.h"

ENGINE_REGISTER_COMPONENT(engine::LayoutGroup, "LayoutGroup");
ENGINE_REGISTER_COMPONENT(engine::RectMask2D, "RectMask2D");

namespace engine {

void LayoutGroup::Arrange() {
  RectTransform* rt = node()->GetComponent<RectTransform>();
  if (!rt) return;
  std::vector<RectTransform*>& children = _children;
  children.clear();
  for (size_t i = 0, n = node()->childCount(); i < n; ++i)
    if (Node* child = node()->GetChild(i); child->activeSelf())
      if (auto* crt = child->GetComponent<RectTransform>()) children.push_back(crt);

  const int main = direction == LayoutDirection::Horizontal ? 0 : 1;
  const int cross = 1 - main;
  std::vector<glm::vec2>& sizes = _sizes;
  sizes.clear();
  float total = 0.0f;
  UiRect before = rt->rect();  // the children's parent rectangle, once for all of them
  for (auto* c : children) {
    sizes.push_back(c->RectIn(before).size());
    total += sizes.back()[main];
  }
  // Gaps lie only between children: sizes 100 and 50 with spacing 10 total 160.
  if (children.size() > 1) total += spacing * float(children.size() - 1);

  // Padding as (start, end) per axis in top-left terms: x from the left, y from the top.
  glm::vec2 padStart(padding.left, padding.top), padEnd(padding.right, padding.bottom);
  if (fitContent) rt->SetSizeWithCurrentAnchors(main, total + padStart[main] + padEnd[main]);

  // Read again because fitContent may just have changed the size.
  UiRect r = rt->rect();
  glm::vec2 inner = r.size() - padStart - padEnd;
  int a = int(childAlignment);
  // The column gives x and the row gives y: value 5 has column 2 and row 1, so (1, 0.5), the right
  // edge at middle height.
  glm::vec2 align(float(a % 3) * 0.5f, float(a / 3) * 0.5f);  // fraction of free space before, x and y-down

  float pos = padStart[main] + (inner[main] - total) * align[main];
  for (size_t i = 0; i < children.size(); ++i) {
    glm::vec2 size = sizes[i];
    // Must come before the cross offset, which then finds no free space and equals the start
    // padding.
    if (controlChildCrossSize) size[cross] = inner[cross];
    glm::vec2 offset;
    offset[main] = pos;
    offset[cross] = padStart[cross] + (inner[cross] - size[cross]) * align[cross];
    children[i]->PlaceFromTopLeft(offset, size);
    pos += size[main] + spacing;
  }
}

}  // namespace engine
