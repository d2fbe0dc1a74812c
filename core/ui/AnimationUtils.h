#pragma once
#include <functional>
#include <string>

namespace engine {
class Animation;
}

namespace ru::tovrik::core::Utils {

// Helpers over a clip player (named states with lengths and enabled flags).
class AnimationUtils {
 public:
  // The name of a clip at a uniformly random index; "" without clips.
  static std::string GetRandomAnimationName(engine::Animation* player);
  // The name of the index-th state, or "" when there are not that many.
  static std::string GetAnimationNameByIndex(engine::Animation* player, int index);
  // On the routine host: waits one frame, then calls action on the first frame the player is not playing.
  static void WaitForAnimationComplete(engine::Animation* player, std::function<void()> action);
  // On the routine host: waits the first enabled state's length plus offset, then calls action; without an
  // enabled state calls it at once.
  static void WaitForAnimationCompleteWithOffset(engine::Animation* player, std::function<void()> action, float offset);
};

}  // namespace ru::tovrik::core::Utils
