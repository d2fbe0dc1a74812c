/*
 * Picks animation names from a player's states and runs an action when an animation is over. One
 * wait polls the player every frame, the other works out a fixed delay from the first enabled
 * state. Both waits run as routines on the RoutineManager; if it is absent when a wait is needed,
 * an error is logged and the action does not run.
 */
#include "core/ui/AnimationUtils.h"

#include "core/managers/RoutineManager.h"
#include "engine/anim/Animation.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Ref.h"

namespace ru::tovrik::core::Utils {

using Managers::RoutineManager;

std::string AnimationUtils::GetRandomAnimationName(engine::Animation* player) {
  if (!player) return "";
  auto states = player->states();
  if (states.empty()) return "";
  // Relies on Range leaving out its upper bound: with 3 states the index is 0, 1 or 2.
  return states[size_t(engine::Random::Range(0, int(states.size())))]->name;
}

std::string AnimationUtils::GetAnimationNameByIndex(engine::Animation* player, int index) {
  if (!player || index < 0) return "";
  auto states = player->states();
  return size_t(index) < states.size() ? states[size_t(index)]->name : "";
}

namespace {
engine::Routine WaitNotPlaying(engine::Ref<engine::Animation> player, std::function<void()> action) {
  // One frame passes before the first test, giving an animation requested in this frame time to
  // begin. A player destroyed meanwhile ends the loop, and the action still runs.
  co_await engine::NextFrame();
  while (player && player->isPlaying()) co_await engine::NextFrame();
  if (action) action();
}
engine::Routine WaitSeconds(float seconds, std::function<void()> action) {
  co_await engine::WaitForSeconds(seconds);
  if (action) action();
}
bool HostReady() {
  if (RoutineManager::instance) return true;
  engine::Log::Error("AnimationUtils: no routine host (RoutineManager) to wait on");
  return false;
}
}  // namespace

void AnimationUtils::WaitForAnimationComplete(engine::Animation* player, std::function<void()> action) {
  if (!HostReady()) return;
  RoutineManager::instance->StartRoutine(WaitNotPlaying(player, std::move(action)));
}

void AnimationUtils::WaitForAnimationCompleteWithOffset(engine::Animation* player, std::function<void()> action,
                                                        float offset) {
  engine::AnimationState* first = nullptr;
  if (player)
    for (auto* state : player->states())
      if (state->enabled) {
        first = state;
        break;
      }
  if (!first) {
    // With no player or no enabled state there is nothing to wait for, so the action runs at once,
    // even without a routine host.
    if (action) action();
    return;
  }
  if (!HostReady()) return;
  // A length of 1.5 and an offset of 0.25 wait 1.75 seconds. The player is not looked at again, so
  // stopping it early does not bring the action forward.
  RoutineManager::instance->StartRoutine(WaitSeconds(first->length() + offset, std::move(action)));
}

}  // namespace ru::tovrik::core::Utils
