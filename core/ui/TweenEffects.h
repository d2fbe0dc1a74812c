#pragma once
#include <functional>

#include "engine/tween/Tween.h"

namespace engine {
class Node;
}

namespace ru::tovrik::core::Utils {

// Scale pops for UI objects.
class TweenEffects {
 public:
  static constexpr float TIME = 0.25f;
  // Tweens the local scale to the node's current scale, from zero unless fromCurrentScale.
  static engine::TweenHandle ScaleUp(engine::Node* node, bool fromCurrentScale, std::function<void()> onComplete);
  // Tweens the local scale to zero, from one unless fromCurrentScale.
  static engine::TweenHandle ScaleDown(engine::Node* node, bool fromCurrentScale, std::function<void()> onComplete);
};

}  // namespace ru::tovrik::core::Utils
