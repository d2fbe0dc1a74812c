/*
 * Turns an item's place inside a scroll view into the normalized scroll position that centres it.
 * Boxes are first brought into the view's space, so that distances and lengths share one unit
 * before they are divided.
 */
#include "game/ui/UIExtensions.h"

#include <algorithm>
#include <cfloat>

#include "engine/ui/ScrollRect.h"

namespace ru::tovrik::game::ui {

engine::UiRect UIExtensions::TransformBoundsTo(const engine::RectTransform& source, const engine::RectTransform& target) {
  // Goes from source to screen and from there into target space, so the two need no common parent;
  // the target's matrix must be invertible.
  glm::mat3 toTarget = glm::inverse(target.LocalToScreen()) * source.LocalToScreen();
  // Inverted extremes let the first corner set both bounds.
  glm::vec2 mn(FLT_MAX), mx(-FLT_MAX);
  for (auto& corner : source.GetLocalCorners()) {
    glm::vec3 p = toTarget * glm::vec3(corner.x, corner.y, 1.0f);
    mn = glm::min(mn, glm::vec2(p));
    mx = glm::max(mx, glm::vec2(p));
  }
  return engine::UiRect::FromMinMax(mn, mx);
}

namespace {
// Zero or negative when the content is no longer than the view; callers must test before dividing.
float HiddenLength(const engine::ScrollRect& scroll, int axis) {
  engine::RectTransform* view = scroll.viewRect();
  if (!view) return 0.0f;
  engine::UiRect viewBounds = view->rect();
  engine::UiRect contentBounds = scroll.content ? UIExtensions::TransformBoundsTo(*scroll.content, *view) : engine::UiRect{};
  return contentBounds.size()[axis] - viewBounds.size()[axis];
}
}  // namespace

float UIExtensions::NormalizeScrollDistance(const engine::ScrollRect& scroll, int axis, float distance) {
  float hidden = HiddenLength(scroll, axis);
  // A content that fits the view has nothing to scroll (and no length to divide by).
  if (hidden <= 0.0f) return 0.0f;
  return distance / hidden;
}

float UIExtensions::GetNormalizedPosition(const engine::ScrollRect& scroll, const engine::RectTransform& item, int axis) {
  engine::RectTransform* view = scroll.viewRect();
  float current = scroll.GetNormalizedPosition(axis);
  if (!view) return current;
  engine::UiRect itemBounds = TransformBoundsTo(item, *view);
  // With 400 hidden, an item 100 past the view's centre gives offset -100, or -0.25 normalized, so
  // a current 0.5 becomes 0.75.
  float offset = view->rect().center()[axis] - itemBounds.center()[axis];
  return std::clamp(current - NormalizeScrollDistance(scroll, axis, offset), 0.0f, 1.0f);
}

}  // namespace ru::tovrik::game::ui
