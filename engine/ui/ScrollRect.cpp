/*
 * Scrolls a content rectangle inside a view by drag, glide or a requested normalized position.
 * Drag deltas arrive in screen pixels, are turned into the view's local units and go through
 * MoveContent, which applies them, pulls the result back inside the limits and reports the
 * movement that remained; that feeds _velocity. After release LateUpdate spends the velocity
 * through the same path. Bounds are compared in the view's space, and deltas are converted for the
 * content's parent just before anchoredPosition is written.
 */
#include "engine/ui/ScrollRect.h"

#include <cfloat>
#include <cmath>

#include "engine/assets/TypeRegistry.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"

ENGINE_REGISTER_COMPONENT(engine::ScrollRect, "ScrollRect");

namespace engine {

RectTransform* ScrollRect::viewRect() const {
  if (RectTransform* v = viewport.Get()) return v;
  return node()->GetComponent<RectTransform>();
}

UiRect ScrollRect::viewBounds() const {
  RectTransform* v = viewRect();
  return v ? v->rect() : UiRect{};
}

UiRect ScrollRect::contentBounds() const {
  RectTransform* v = viewRect();
  RectTransform* c = content.Get();
  if (!v || !c) {
    glm::vec2 center = viewBounds().center();
    return {center.x, center.y, 0.0f, 0.0f};
  }
  // Going through screen space means content and view need not be parent and child. The min and
  // max over the corners enclose the content even when it is rotated against the view.
  glm::mat3 toView = glm::inverse(v->LocalToScreen()) * c->LocalToScreen();
  glm::vec2 mn(FLT_MAX), mx(-FLT_MAX);
  for (auto& corner : c->GetLocalCorners()) {
    glm::vec3 p = toView * glm::vec3(corner.x, corner.y, 1.0f);
    mn = glm::min(mn, glm::vec2(p));
    mx = glm::max(mx, glm::vec2(p));
  }
  return UiRect::FromMinMax(mn, mx);
}

// With a view of 0..100 and a content of -150..250, hidden is 300 and the result is 150 / 300 =
// 0.5. With nothing hidden there is no division and the answer is 0 or 1.
float ScrollRect::GetNormalizedPosition(int axis) const {
  UiRect v = viewBounds(), c = contentBounds();
  float hidden = c.size()[axis] - v.size()[axis];
  if (hidden <= 0.001f) return v.min()[axis] > c.min()[axis] + 0.001f ? 1.0f : 0.0f;
  return (v.min()[axis] - c.min()[axis]) / hidden;
}

void ScrollRect::SetNormalizedPosition(float value, int axis) {
  if (!content || !std::isfinite(value)) return;
  if (movementType == ScrollMovementType::Clamped) value = std::fmin(1.0f, std::fmax(0.0f, value));
  UiRect v = viewBounds(), c = contentBounds();
  float hidden = c.size()[axis] - v.size()[axis];
  if (hidden <= 0.0f) return;
  float newMin = v.min()[axis] - value * hidden;
  glm::vec2 delta(0.0f);
  delta[axis] = newMin - c.min()[axis];
  if (std::fabs(delta[axis]) < 1e-4f) return;
  // Content moved on purpose: no leftover glide.
  _velocity[axis] = 0.0f;
  RectTransform* view = viewRect();
  RectTransform* parent = content->parentRectTransform();
  glm::vec2 parentDelta = delta;
  if (view && parent && parent != view) {
    glm::mat3 m = glm::inverse(parent->LocalToScreen()) * view->LocalToScreen();
    // The third component 0 makes this a direction: rotation and scale act on it, the offset
    // between the spaces does not.
    parentDelta = glm::vec2(m * glm::vec3(delta, 0.0f));
  }
  content->SetAnchoredPosition(content->anchoredPosition() + parentDelta);
  onValueChanged.Raise(glm::vec2(GetNormalizedPosition(0), GetNormalizedPosition(1)));
}

glm::vec2 ScrollRect::ClampOffset() const {
  glm::vec2 offset(0.0f);
  if (movementType != ScrollMovementType::Clamped || !content) return offset;
  UiRect v = viewBounds(), c = contentBounds();
  for (int axis = 0; axis < 2; ++axis) {
    if ((axis == 0 && !horizontal) || (axis == 1 && !vertical)) continue;
    float cmin = c.min()[axis], cmax = c.max()[axis];
    float vsize = v.size()[axis], csize = c.size()[axis];
    if (csize < vsize) {
      // A content smaller than the view rests where its pivot puts it.
      float excess = vsize - csize;
      float p = content->pivot()[axis];
      // Widens the box to the view's size, which leaves a single resting place. A content of 40 in
      // a view of 100 with pivot 1 gets 60 added below and nothing above, so its high edge settles
      // on the view's high edge.
      cmin -= excess * p;
      cmax += excess * (1.0f - p);
    }
    float minOffset = v.min()[axis] - cmin;
    float maxOffset = v.max()[axis] - cmax;
    if (minOffset < -0.001f) offset[axis] = minOffset;
    else if (maxOffset > 0.001f) offset[axis] = maxOffset;
  }
  return offset;
}

glm::vec2 ScrollRect::MoveContent(glm::vec2 delta) {
  if (!content) return glm::vec2(0.0f);
  if (!horizontal) delta.x = 0.0f;
  if (!vertical) delta.y = 0.0f;
  RectTransform* view = viewRect();
  RectTransform* parent = content->parentRectTransform();
  auto toParent = [&](glm::vec2 d) {
    if (view && parent && parent != view) {
      glm::mat3 m = glm::inverse(parent->LocalToScreen()) * view->LocalToScreen();
      return glm::vec2(m * glm::vec3(d, 0.0f));
    }
    return d;
  };
  glm::vec2 before = content->anchoredPosition();
  content->SetAnchoredPosition(before + toParent(delta));
  // ClampOffset measures the content where it stands, so the raw move must be written first. A
  // delta of 30 with 10 left to go gives a fix of -20 and returns 10.
  glm::vec2 fix = ClampOffset();
  content->SetAnchoredPosition(content->anchoredPosition() + toParent(fix));
  glm::vec2 moved = delta + fix;
  if (content->anchoredPosition() != before)
    onValueChanged.Raise(glm::vec2(GetNormalizedPosition(0), GetNormalizedPosition(1)));
  return moved;
}

glm::vec2 ScrollRect::ScreenDeltaToView(glm::vec2 screenDelta) const {
  RectTransform* v = viewRect();
  if (!v) return screenDelta;
  glm::mat3 inv = glm::inverse(v->LocalToScreen());
  return glm::vec2(inv * glm::vec3(screenDelta, 0.0f));
}

void ScrollRect::OnBeginDrag(const PointerEventData&) {
  _dragging = true;
  _velocity = glm::vec2(0.0f);
  _lastDragTime = Time::realtimeSinceStartupAsDouble();
}

void ScrollRect::OnDrag(const PointerEventData& data) {
  if (!_dragging) return;
  glm::vec2 delta = ScreenDeltaToView(data.delta);
  glm::vec2 moved = MoveContent(delta);
  double now = Time::realtimeSinceStartupAsDouble();
  float dt = float(now - _lastDragTime);
  _lastDragTime = now;
  if (dt > 1e-4f) {
    // Speed comes from the movement left after clamping, so pushing against an end builds none.
    // The blend weight grows with the time step: 0.02 s gives 0.2, and 0.1 s or more replaces the
    // old velocity.
    glm::vec2 sample = moved / dt;
    _velocity = glm::mix(_velocity, sample, std::fmin(1.0f, dt * 10.0f));
  }
}

void ScrollRect::OnEndDrag(const PointerEventData&) {
  _dragging = false;
  if (!inertia) _velocity = glm::vec2(0.0f);
}

void ScrollRect::OnDisable() {
  _dragging = false;
  _velocity = glm::vec2(0.0f);
}

void ScrollRect::LateUpdate() {
  if (!content || _dragging) return;
  float dt = Time::unscaledDeltaTime();
  if (inertia && (_velocity.x != 0.0f || _velocity.y != 0.0f) && dt > 0.0f) {
    glm::vec2 wanted = _velocity * dt;
    glm::vec2 moved = MoveContent(wanted);
    for (int axis = 0; axis < 2; ++axis)
      if (std::fabs(moved[axis] - wanted[axis]) > 0.01f) _velocity[axis] = 0.0f;  // hit an end
    // The power of dt keeps the slowdown independent of frame rate: at 0.135, a speed of 1000
    // falls to 135 in one second.
    _velocity *= std::pow(decelerationRate, dt);
    if (glm::length(_velocity) < 1.0f) _velocity = glm::vec2(0.0f);
  } else if (movementType == ScrollMovementType::Clamped) {
    glm::vec2 fix = ClampOffset();
    // A zero move applies just the clamp fix and raises onValueChanged, for instance after the
    // content or view changed size at rest.
    if (fix != glm::vec2(0.0f)) MoveContent(glm::vec2(0.0f));
  }
}

}  // namespace engine
