#pragma once
#include <functional>
#include <string>

namespace ru::tovrik::game::ui {

// The game's door to the publisher's SDK bridge: rewarded videos go to the scene's OstrelSDKManager;
// tests may put their own call in with SetShowReward (it lasts as long as the current engine).
class PublisherBridge {
 public:
  using ShowRewardFn = std::function<void(const std::string& position, std::function<void()> onReward,
                                          std::function<void()> musicResume)>;
  static void SetShowReward(ShowRewardFn fn);
  // Asks for a rewarded video; onReward runs when the SDK reports the reward earned. False (logged) when
  // the call was taken away (an empty SetShowReward).
  static bool ShowReward(const std::string& position, std::function<void()> onReward,
                         std::function<void()> musicResume);
};

}  // namespace ru::tovrik::game::ui
