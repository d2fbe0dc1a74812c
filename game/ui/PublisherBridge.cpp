#include "game/ui/PublisherBridge.h"

#include "engine/core/Log.h"

namespace ru::tovrik::game::ui {

namespace {
PublisherBridge::ShowRewardFn& ShowRewardSlot() {
  static PublisherBridge::ShowRewardFn fn;
  return fn;
}
}  // namespace

void PublisherBridge::SetShowReward(ShowRewardFn fn) { ShowRewardSlot() = std::move(fn); }

bool PublisherBridge::ShowReward(const std::string& position, std::function<void()> onReward,
                                 std::function<void()> musicResume) {
  auto& fn = ShowRewardSlot();
  if (!fn) {
    engine::Log::Warning("PublisherBridge: no SDK bridge installed; no rewarded video");
    return false;
  }
  fn(position, std::move(onReward), std::move(musicResume));
  return true;
}

}  // namespace ru::tovrik::game::ui
