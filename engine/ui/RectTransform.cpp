/*
 * Computes where a UI element lies, from its anchors, pivot and size up to screen pixels.
 * Rectangles are resolved from the parent's down to the root canvas's, and matrices are chained
 * the same way. Both are remembered with a stamp of global counters, so a change to any layout
 * field makes every remembered answer stale at once. Setters must therefore go through Write or
 * call LayoutChanged.
 */
#include "engine/ui/RectTransform.h"

#include <atomic>
#include <cmath>
#include <cstring>

#include "engine/assets/TypeRegistry.h"
#include "engine/core/Node.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"

ENGINE_REGISTER_COMPONENT(engine::RectTransform, "RectTransform");

namespace engine {

namespace {
glm::mat3 Translate(glm::vec2 t) {
  glm::mat3 m(1.0f);
  m[2] = glm::vec3(t, 1.0f);
  return m;
}
// The columns are the images of the x and y axes: scale is applied first, then rotation, so a
// turned element with uneven scale is not skewed.
glm::mat3 ScaleRotate(glm::vec2 s, float radians) {
  float c = std::cos(radians), sn = std::sin(radians);
  glm::mat3 m(1.0f);
  m[0] = glm::vec3(c * s.x, sn * s.x, 0.0f);
  m[1] = glm::vec3(-sn * s.y, c * s.y, 0.0f);
  return m;
}
glm::vec2 Apply(const glm::mat3& m, glm::vec2 p) {
  glm::vec3 r = m * glm::vec3(p, 1.0f);
  return {r.x, r.y};
}
std::atomic<uint64_t> layoutCounter{1};
}  // namespace

void RectTransform::LayoutChanged() { layoutCounter.fetch_add(1, std::memory_order_relaxed); }

// Joins the three things a remembered answer depends on beyond node transforms: layout fields, the
// node tree and the screen.
RectTransform::Stamp RectTransform::CurrentStamp() {
  return {layoutCounter.load(std::memory_order_relaxed), Node::structureEpoch(), Input::screenEpoch()};
}

// Bitwise, so a write of the same value keeps the remembered answers while a signed zero or a NaN still
// counts as a change (either may reach the picture).
void RectTransform::Write(glm::vec2& field, glm::vec2 value) {
  if (std::memcmp(&field, &value, sizeof value) == 0) return;
  field = value;
  LayoutChanged();
}

void RectTransform::SetFeedbackScale(float s) {
  if (std::memcmp(&_feedbackScale, &s, sizeof s) == 0) return;
  _feedbackScale = s;
  LayoutChanged();
}

RectTransform* RectTransform::parentRectTransform() const {
  Node* parent = node()->parent();
  return parent ? parent->GetComponent<RectTransform>() : nullptr;
}

Canvas* RectTransform::canvas() const { return node()->GetComponentInParent<Canvas>(); }

bool RectTransform::isRootCanvas() const {
  auto* own = node()->GetComponent<Canvas>();
  return own && own->isRootCanvas();
}

UiRect RectTransform::parentRect() const {
  if (RectTransform* parent = parentRectTransform()) return parent->rect();
  return {};
}

UiRect RectTransform::rect() const {
  if (_rectStamp == CurrentStamp()) return _rect;
  _rect = ComputeRect();
  // Read after computing: a first look at a canvas's scale may itself count as a layout change.
  _rectStamp = CurrentStamp();
  return _rect;
}

UiRect RectTransform::ComputeRect() const {
  if (auto* own = node()->GetComponent<Canvas>(); own && own->isRootCanvas()) return CanvasRect(*own);
  return Placed(parentRect());
}

// Same result as ComputeRect for a parent rectangle the caller already has. It neither reads nor
// fills the cache, so a layout pass can measure many children against one rectangle.
UiRect RectTransform::RectIn(const UiRect& parentRect) const {
  if (auto* own = node()->GetComponent<Canvas>(); own && own->isRootCanvas()) return CanvasRect(*own);
  return Placed(parentRect);
}

// Centred on the origin, whatever the pivot field says, to match the centring in LocalToParent.
UiRect RectTransform::CanvasRect(const Canvas& canvas) {
  glm::vec2 size = canvas.canvasSize();
  return {-size.x * 0.5f, -size.y * 0.5f, size.x, size.y};
}

// The result is relative to the element's own pivot, so the anchored position plays no part. In a
// 720 wide parent, anchors 0 to 1 with size delta -40 give width 680; with pivot 0.5, x is -340.
UiRect RectTransform::Placed(const UiRect& p) const {
  glm::vec2 areaMin = p.min() + _anchorMin * p.size();
  glm::vec2 areaMax = p.min() + _anchorMax * p.size();
  glm::vec2 size = (areaMax - areaMin) + _sizeDelta;
  return {-_pivot.x * size.x, -_pivot.y * size.y, size.x, size.y};
}

glm::mat3 RectTransform::LocalToParent(bool visual) const {
  glm::vec3 s3 = node()->localScale();
  glm::vec2 scale(s3.x, s3.y);
  if (visual) scale *= _feedbackScale;
  float angle = glm::radians(node()->localEulerAngles().z);
  if (auto* own = node()->GetComponent<Canvas>(); own && own->isRootCanvas()) {
    // The root canvas is centred on the screen and scaled by its scale factor; its own fields are ignored.
    glm::vec2 screen = Canvas::screenSize();
    float f = own->scaleFactor();
    return Translate(screen * 0.5f) * ScaleRotate({f, f}, 0.0f);
  }
  UiRect p = parentRect();
  glm::vec2 areaMin = p.min() + _anchorMin * p.size();
  glm::vec2 areaMax = p.min() + _anchorMax * p.size();
  // The parent's rectangle is measured from the parent's pivot, so this point is in the parent's
  // space too.
  glm::vec2 pivotPos = areaMin + (areaMax - areaMin) * _pivot + _anchoredPosition;
  return Translate(pivotPos) * ScaleRotate(scale, angle);
}

glm::mat3 RectTransform::LocalToScreen(bool visual) const {
  // One slot for each variant, since the feedback scale makes the two matrices differ.
  CachedMatrix& cached = _toScreen[visual ? 1 : 0];
  uint64_t transform = node()->transformVersion();
  // Scale and rotation live on the node and do not move the layout stamp, hence the separate
  // transform version.
  if (cached.transform == transform && cached.stamp == CurrentStamp()) return cached.m;
  cached.m = ComputeLocalToScreen(visual);
  cached.stamp = CurrentStamp();
  cached.transform = node()->transformVersion();
  return cached.m;
}

glm::mat3 RectTransform::ComputeLocalToScreen(bool visual) const {
  glm::mat3 m = LocalToParent(visual);
  if (isRootCanvas()) return m;
  // The parent's matrix goes on the left because the point passes through this element's mapping
  // first. Without a RectTransform on the direct parent the chain ends here.
  if (RectTransform* parent = parentRectTransform()) return parent->LocalToScreen(visual) * m;
  return m;
}

std::optional<glm::vec2> RectTransform::ScreenToLocal(glm::vec2 screenPoint) const {
  glm::mat3 m = LocalToScreen(false);
  // The last row is 0, 0, 1, so this 2 x 2 part is the whole determinant. It is zero when an
  // element is scaled to nothing, and then no local point exists and ContainsScreenPoint answers
  // false.
  float det = m[0][0] * m[1][1] - m[1][0] * m[0][1];
  if (std::fabs(det) < 1e-12f || !std::isfinite(det)) return std::nullopt;
  return Apply(glm::inverse(m), screenPoint);
}

std::array<glm::vec3, 4> RectTransform::GetLocalCorners() const {
  UiRect r = rect();
  return {glm::vec3(r.x, r.y, 0.0f), glm::vec3(r.x, r.y + r.height, 0.0f),
          glm::vec3(r.x + r.width, r.y + r.height, 0.0f), glm::vec3(r.x + r.width, r.y, 0.0f)};
}

std::array<glm::vec3, 4> RectTransform::GetWorldCorners(bool visual) const {
  auto corners = GetLocalCorners();
  glm::mat3 m = LocalToScreen(visual);
  for (auto& c : corners) c = glm::vec3(Apply(m, glm::vec2(c)), 0.0f);
  return corners;
}

bool RectTransform::ContainsScreenPoint(glm::vec2 screenPoint) const {
  auto local = ScreenToLocal(screenPoint);
  return local && rect().Contains(*local);
}

void RectTransform::SetSizeWithCurrentAnchors(int axis, float size) {
  UiRect p = parentRect();
  float area = (_anchorMax[axis] - _anchorMin[axis]) * p.size()[axis];
  glm::vec2 delta = _sizeDelta;
  // The anchors already supply part of the size: stretched over a 720 wide parent, a wanted width
  // of 500 needs a delta of -220. With both anchors at one point the delta is the size itself.
  delta[axis] = size - area;
  SetSizeDelta(delta);
}

void RectTransform::PlaceFromTopLeft(glm::vec2 offset, glm::vec2 size) {
  SetAnchors(glm::vec2(0.0f, 1.0f), glm::vec2(0.0f, 1.0f));
  SetSizeDelta(size);
  // The offset points to the top-left corner with y down, while the anchored position places the
  // pivot with y up. Offset (10, 20), size (200, 100) and a centred pivot give (110, -70).
  SetAnchoredPosition(glm::vec2(offset.x + _pivot.x * size.x, -(offset.y + (1.0f - _pivot.y) * size.y)));
}

RectTransform* EnsureRectTransform(Node* node) {
  if (auto* rt = node->GetComponent<RectTransform>()) return rt;
  return node->AddComponent<RectTransform>();
}

}  // namespace engine
