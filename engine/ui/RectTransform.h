#pragma once
#include <array>
#include <cstdint>
#include <optional>

#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace engine {

class Canvas;
class Node;

// An axis-aligned rectangle: position of the lower-left corner and size (y up).
struct UiRect {
  float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
  glm::vec2 min() const { return {x, y}; }
  glm::vec2 max() const { return {x + width, y + height}; }
  glm::vec2 size() const { return {width, height}; }
  glm::vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  bool Contains(glm::vec2 p) const { return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height; }
  static UiRect FromMinMax(glm::vec2 mn, glm::vec2 mx) { return {mn.x, mn.y, mx.x - mn.x, mx.y - mn.y}; }
};

// The 2D placement of a UI node inside its parent's rectangle (canvas units; the root canvas maps them to
// screen pixels). The node's local scale (x, y) and rotation about z apply around the pivot; its local
// position is not used. Coordinates are y up; "world" means screen pixels with the origin bottom-left.
//
// Placement: the anchors pick a reference area of the parent's rectangle (as fractions, min/max); the size
// is that area's size plus sizeDelta; the pivot (a fraction of the own rectangle) sits at the point of
// the reference area given by lerp(anchorMin, anchorMax, pivot), moved by anchoredPosition.
class RectTransform final : public Component {
 public:
  glm::vec2 anchorMin() const { return _anchorMin; }
  glm::vec2 anchorMax() const { return _anchorMax; }
  glm::vec2 pivot() const { return _pivot; }
  glm::vec2 sizeDelta() const { return _sizeDelta; }
  glm::vec2 anchoredPosition() const { return _anchoredPosition; }
  // Writes go through these so that the remembered rectangles and matrices learn of the change.
  void SetAnchorMin(glm::vec2 v) { Write(_anchorMin, v); }
  void SetAnchorMax(glm::vec2 v) { Write(_anchorMax, v); }
  void SetAnchors(glm::vec2 min, glm::vec2 max) {
    Write(_anchorMin, min);
    Write(_anchorMax, max);
  }
  void SetPivot(glm::vec2 v) { Write(_pivot, v); }
  void SetSizeDelta(glm::vec2 v) { Write(_sizeDelta, v); }
  void SetAnchoredPosition(glm::vec2 v) { Write(_anchoredPosition, v); }

  // Visual-only scale on top of the node's scale (button press feedback). Drawing uses it; hit tests and
  // layout do not, so a tap at the edge of a pressed button still lands on it.
  float feedbackScale() const { return _feedbackScale; }
  void SetFeedbackScale(float s);

  template <class V>
  void Visit(V& v) {
    v("anchorMin", _anchorMin);
    v("anchorMax", _anchorMax);
    v("pivot", _pivot);
    v("sizeDelta", _sizeDelta);
    v("anchoredPosition", _anchoredPosition);
    LayoutChanged();  // a visitor may have written any of them
  }

  // Tells every rectangle that some input of the layout changed (a field written behind the setters, a
  // canvas's scale settings): each is computed again, once, when next asked for.
  static void LayoutChanged();

  // The own rectangle in local space (origin at the pivot).
  UiRect rect() const;
  // The same for a given parent rectangle (what parentRect() returns): a caller placing many siblings
  // computes their parent's rectangle once. A root canvas ignores it.
  UiRect RectIn(const UiRect& parentRect) const;
  // The parent's rectangle in the parent's local space (the root canvas: the canvas area).
  UiRect parentRect() const;
  // Maps local points to the parent's local space.
  glm::mat3 LocalToParent(bool visual = false) const;
  // Maps local points to screen pixels. `visual` includes the press-feedback scales of this node and its
  // ancestors.
  glm::mat3 LocalToScreen(bool visual = false) const;
  // Screen pixels to local space (nullopt when the transform is degenerate, e.g. scale 0).
  std::optional<glm::vec2> ScreenToLocal(glm::vec2 screenPoint) const;
  // The four corners in screen pixels: bottom-left, top-left, top-right, bottom-right.
  std::array<glm::vec3, 4> GetWorldCorners(bool visual = false) const;
  // The four corners in local space, in the same order.
  std::array<glm::vec3, 4> GetLocalCorners() const;
  // Is the screen point inside this rectangle?
  bool ContainsScreenPoint(glm::vec2 screenPoint) const;

  // Size along one axis (0 = x, 1 = y) keeping the anchors: changes sizeDelta.
  void SetSizeWithCurrentAnchors(int axis, float size);
  // Places this rectangle at a position (top-left corner, x right and y down from the parent's top-left
  // corner) with a size, anchoring it to the parent's top-left; the layout groups use this.
  void PlaceFromTopLeft(glm::vec2 offset, glm::vec2 size);

  // The RectTransform of the parent node, or null.
  RectTransform* parentRectTransform() const;
  // The canvas that owns this node's drawing (the nearest Canvas on this node or above), or null.
  Canvas* canvas() const;
  // True when this node carries a root canvas (it is then sized to the screen).
  bool isRootCanvas() const;

 private:
  // What a remembered answer depends on besides the node's own transform: any layout field or canvas
  // setting anywhere (a parent's rectangle feeds its children's), the scene's shape (which parent, which
  // canvas is the root) and the screen size. All are counters, so checking costs three compares instead
  // of a walk up the parent chain.
  struct Stamp {
    uint64_t layout = 0, structure = 0, screen = 0;
    bool operator==(const Stamp&) const = default;
  };
  static Stamp CurrentStamp();
  static UiRect CanvasRect(const Canvas& canvas);
  UiRect Placed(const UiRect& parentRect) const;  // the anchors, size and pivot inside parentRect
  UiRect ComputeRect() const;
  glm::mat3 ComputeLocalToScreen(bool visual) const;
  void Write(glm::vec2& field, glm::vec2 value);

  glm::vec2 _anchorMin{0.5f, 0.5f};
  glm::vec2 _anchorMax{0.5f, 0.5f};
  glm::vec2 _pivot{0.5f, 0.5f};
  glm::vec2 _sizeDelta{100.0f, 100.0f};
  glm::vec2 _anchoredPosition{0.0f, 0.0f};
  float _feedbackScale = 1.0f;

  mutable UiRect _rect;
  mutable Stamp _rectStamp;  // layout 0 = never computed (the counter starts at 1)
  struct CachedMatrix {
    glm::mat3 m{1.0f};
    Stamp stamp;
    uint64_t transform = 0;
  };
  mutable CachedMatrix _toScreen[2];  // [visual]
};

// Adds a RectTransform when the node has none; returns the node's RectTransform.
RectTransform* EnsureRectTransform(Node* node);

}  // namespace engine
