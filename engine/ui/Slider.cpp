/*
 * Keeps a value within a range and mirrors it in the anchors of the fill and handle. A pointer
 * position becomes a fraction of the track, then a value through SetNormalizedValue and SetValue,
 * which redraws before raising onValueChanged, so listeners find the visuals up to date.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/TypeRegistry.h"
#include "engine/core/Node.h"
#include "engine/ui/RectTransform.h"

ENGINE_REGISTER_COMPONENT(engine::Slider, "Slider");

namespace engine {

void Slider::Awake() {
  Selectable::Awake();
  value = Clamped(value);
  UpdateVisuals();
}

float Slider::Clamped(float v) const {
  // The limits may be given in either order, but std::clamp needs lo <= hi.
  float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  if (!std::isfinite(v)) v = lo;
  v = std::clamp(v, lo, hi);
  if (wholeNumbers) v = std::round(v);
  return v;
}

// Also works for a reversed range: from 10 to 0, value 2.5 gives -7.5 / -10 = 0.75. An empty range
// yields 0 instead of dividing by zero.
float Slider::normalizedValue() const {
  if (std::fabs(maxValue - minValue) < 1e-6f) return 0.0f;
  return std::clamp((value - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float n) { SetValue(minValue + (maxValue - minValue) * std::clamp(n, 0.0f, 1.0f)); }

void Slider::SetValueWithoutNotify(float v) {
  value = Clamped(v);
  UpdateVisuals();
}

void Slider::SetValue(float v) {
  float c = Clamped(v);
  // Compared after clamping, so dragging on beyond an end raises no further events.
  if (c == value) return;
  SetValueWithoutNotify(c);
  onValueChanged.Raise(value);
}

void Slider::UpdateVisuals() {
  float n = normalizedValue();
  bool reverse = direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
  int axis = (direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft) ? 0 : 1;
  if (RectTransform* fill = fillRect.Get()) {
    glm::vec2 mn(0.0f), mx(1.0f);
    if (reverse) mn[axis] = 1.0f - n;
    else mx[axis] = n;
    fill->SetAnchors(mn, mx);
  }
  if (RectTransform* handle = handleRect.Get()) {
    glm::vec2 mn(0.0f), mx(1.0f);
    // Equal anchors pin the handle to one point along the axis, so its length there comes from
    // sizeDelta alone.
    mn[axis] = mx[axis] = reverse ? 1.0f - n : n;
    handle->SetAnchors(mn, mx);
  }
}

void Slider::SetFromPointer(glm::vec2 screenPoint) {
  // The fill's parent (the fill area) is the track when there is one; else the slider itself.
  RectTransform* track = nullptr;
  if (RectTransform* fill = fillRect.Get()) track = fill->parentRectTransform();
  if (!track) track = node()->GetComponent<RectTransform>();
  if (!track) return;
  auto local = track->ScreenToLocal(screenPoint);
  if (!local) return;
  UiRect r = track->rect();
  int axis = (direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft) ? 0 : 1;
  float size = r.size()[axis];
  if (size <= 0.0f) return;
  // Local space starts at the pivot, hence the subtraction: for a width of 200 and pivot 0.5,
  // local x 50 gives (50 + 100) / 200 = 0.75.
  float n = ((*local)[axis] - r.min()[axis]) / size;
  if (direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom) n = 1.0f - n;
  SetNormalizedValue(n);
}

void Slider::OnPointerDown(const PointerEventData& data) {
  Selectable::OnPointerDown(data);
  if (IsInteractable()) SetFromPointer(data.position);
}

void Slider::OnDrag(const PointerEventData& data) {
  if (IsInteractable()) SetFromPointer(data.position);
}

}  // namespace engine
