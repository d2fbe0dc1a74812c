#pragma once
#include "engine/ui/RectTransform.h"

namespace engine {
class ScrollRect;
}

namespace ru::tovrik::game::ui {

// Scroll maths for centring an item of a scroll view.
class UIExtensions {
 public:
  // The axis-aligned box around source's four corners taken into target's local space.
  static engine::UiRect TransformBoundsTo(const engine::RectTransform& source, const engine::RectTransform& target);
  // A distance in the view's space as a change of normalized position (distance / hidden length); 0 when
  // the content fits the view (nothing is hidden).
  static float NormalizeScrollDistance(const engine::ScrollRect& scroll, int axis, float distance);
  // The normalized position on the axis that centres the item in the view as far as the content allows.
  static float GetNormalizedPosition(const engine::ScrollRect& scroll, const engine::RectTransform& item, int axis);
};

}  // namespace ru::tovrik::game::ui
