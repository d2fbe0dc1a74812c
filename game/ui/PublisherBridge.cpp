#include "game/ui/PublisherBridge.h"

#include "engine/core/EngineLocal.h"
#include "engine/core/Log.h"
#include "publisher/OstrelSDKManager.h"

namespace ru::tovrik::game::ui {

namespace {
// The SDK bridge of the scene, unless a test has put its own call in.
void ShowThroughSdk(const std::string& position, std::function<void()> onReward, std::function<void()> musicResume) {
  auto* sdk = ::ru::tovrik::publisher::OstrelSDKManager::Instance();
  if (!sdk) {
    engine::Log::Warning("PublisherBridge: no SDK bridge in the scene; no rewarded video");
    return;
  }
  sdk->ShowReward(position, std::move(onReward), std::move(musicResume));
}

// Owned by the engine: a test's call never outlives its engine.
struct ShowRewardHook {
  PublisherBridge::ShowRewardFn fn = ShowThroughSdk;
};
PublisherBridge::ShowRewardFn& ShowRewardSlot() {
  static engine::EngineLocal<ShowRewardHook> hook;
  return hook.Get().fn;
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
