#pragma once
#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/RectTransform.h"

namespace engine {

enum class ScrollMovementType { Unrestricted = 0, Clamped = 2 };

// A scroll view: dragging moves `content` inside `viewport` (or the scroll view's own rectangle) along the
// enabled axes; after a release the content glides on (inertia) and slows down on real time. With Clamped
// movement the content never leaves the view: a content smaller than the view rests where its pivot puts it.
//
// Normalized position on an axis: 0 when the content's low edge meets the view's low edge (left / bottom),
// 1 when its high edge meets the view's high edge: (viewMin - contentMin) / (contentSize - viewSize).
class ScrollRect final : public Behaviour, public IPointerHandler {
 public:
  Ref<RectTransform> content;
  Ref<RectTransform> viewport;
  bool horizontal = true;
  bool vertical = true;
  ScrollMovementType movementType = ScrollMovementType::Clamped;
  bool inertia = true;
  float decelerationRate = 0.135f;  // velocity factor kept per second
  Event<glm::vec2> onValueChanged;

  template <class V>
  void Visit(V& v) {
    v("content", content);
    v("viewport", viewport);
    v("horizontal", horizontal);
    v("vertical", vertical);
    v("movementType", movementType);
    v("inertia", inertia);
    v("decelerationRate", decelerationRate);
  }

  // The view's rectangle holder: the viewport, or this node's RectTransform.
  RectTransform* viewRect() const;
  // The view's rectangle in its own local space.
  UiRect viewBounds() const;
  // The content's corners taken into the view's space (an empty box at the view's centre without content).
  UiRect contentBounds() const;

  float horizontalNormalizedPosition() const { return GetNormalizedPosition(0); }
  float verticalNormalizedPosition() const { return GetNormalizedPosition(1); }
  void SetHorizontalNormalizedPosition(float v) { SetNormalizedPosition(v, 0); }
  void SetVerticalNormalizedPosition(float v) { SetNormalizedPosition(v, 1); }
  float GetNormalizedPosition(int axis) const;
  void SetNormalizedPosition(float value, int axis);
  glm::vec2 velocity() const { return _velocity; }
  void StopMovement() { _velocity = glm::vec2(0.0f); }

  void LateUpdate() override;
  void OnDisable() override;

  bool WantsDrag() const override { return true; }
  void OnBeginDrag(const PointerEventData& data) override;
  void OnDrag(const PointerEventData& data) override;
  void OnEndDrag(const PointerEventData& data) override;

 private:
  // Moves the content by a delta in view units, clamped; returns the movement applied.
  glm::vec2 MoveContent(glm::vec2 delta);
  glm::vec2 ClampOffset() const;
  glm::vec2 ScreenDeltaToView(glm::vec2 screenDelta) const;
  bool _dragging = false;
  glm::vec2 _velocity{0.0f};
  glm::vec2 _dragVelocitySample{0.0f};
  double _lastDragTime = 0.0;
};

}  // namespace engine
