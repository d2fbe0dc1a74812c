#pragma once
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"
#include "engine/render/UiDrawList.h"

namespace engine {

class RectTransform;

// Space kept free inside a layout group's rectangle.
struct RectOffset {
  float left = 0.0f, right = 0.0f, top = 0.0f, bottom = 0.0f;
  template <class V>
  void Visit(V& v) {
    v("left", left);
    v("right", right);
    v("top", top);
    v("bottom", bottom);
  }
};

enum class LayoutDirection { Horizontal = 0, Vertical = 1 };

// Arranges the active children with a RectTransform in a row (Horizontal) or a column (Vertical), in child
// order, with spacing between them and padding inside the rectangle. Each child keeps its own size (or is
// stretched across the other axis with controlChildCrossSize); the block of children is placed by
// childAlignment. With fitContent the group resizes itself along the main axis to hold all children
// (the content of a scroll view). Layout runs before taps are routed, before drawing and on
// Canvas::ForceUpdateCanvases.
class LayoutGroup final : public Behaviour {
 public:
  LayoutDirection direction = LayoutDirection::Vertical;
  RectOffset padding;
  float spacing = 0.0f;
  TextAnchor childAlignment = TextAnchor::UpperLeft;
  bool controlChildCrossSize = false;
  bool fitContent = false;

  template <class V>
  void Visit(V& v) {
    v("direction", direction);
    v("padding", padding);
    v("spacing", spacing);
    v("childAlignment", childAlignment);
    v("controlChildCrossSize", controlChildCrossSize);
    v("fitContent", fitContent);
  }

  // Places the children now.
  void Arrange();

 private:
  std::vector<RectTransform*> _children;  // scratch of Arrange, kept to spare allocations
  std::vector<glm::vec2> _sizes;
};

// Clips the drawing of its subtree to its rectangle and refuses taps outside it (scroll view viewports).
class RectMask2D final : public Behaviour {
 public:
  template <class V>
  void Visit(V& v) {}
};

}  // namespace engine
