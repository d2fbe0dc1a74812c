/*
 * Starts scale tweens of 0.25 seconds and returns their handles; a null node yields a null handle
 * and onComplete is not called.
 */
#include "core/ui/TweenEffects.h"

#include "engine/core/Node.h"

namespace ru::tovrik::core::Utils {

engine::TweenHandle TweenEffects::ScaleUp(engine::Node* node, bool fromCurrentScale, std::function<void()> onComplete) {
  if (!node) return nullptr;
  // Read before the scale is zeroed: a node at scale 2 grows from 0 to 2, not to 0.
  glm::vec3 target = node->localScale();
  if (!fromCurrentScale) node->SetLocalScale(glm::vec3(0.0f));
  auto tween = engine::Tween::DoScale(node, target, TIME);
  if (onComplete) tween->OnComplete(std::move(onComplete));
  return tween;
}

engine::TweenHandle TweenEffects::ScaleDown(engine::Node* node, bool fromCurrentScale, std::function<void()> onComplete) {
  if (!node) return nullptr;
  if (!fromCurrentScale) node->SetLocalScale(glm::vec3(1.0f));
  auto tween = engine::Tween::DoScale(node, glm::vec3(0.0f), TIME);
  if (onComplete) tween->OnComplete(std::move(onComplete));
  return tween;
}

}  // namespace ru::tovrik::core::Utils
