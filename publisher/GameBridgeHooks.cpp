// Connects the game's rewarded-video requests to the SDK bridge (the game layer cannot see this layer).
#include "engine/core/Log.h"
#include "game/ui/PublisherBridge.h"
#include "publisher/OstrelSDKManager.h"

namespace {

struct GameBridgeHooks {
  GameBridgeHooks() {
    ru::tovrik::game::ui::PublisherBridge::SetShowReward(
        [](const std::string& position, std::function<void()> onReward, std::function<void()> musicResume) {
          auto* sdk = ru::tovrik::publisher::OstrelSDKManager::Instance();
          if (!sdk) {
            engine::Log::Warning("PublisherBridge: no SDK bridge in the scene; no rewarded video");
            return;
          }
          sdk->ShowReward(position, std::move(onReward), std::move(musicResume));
        });
  }
};
const GameBridgeHooks installGameBridgeHooks;

}  // namespace
