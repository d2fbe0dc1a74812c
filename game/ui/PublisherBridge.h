#pragma once
#include <functional>
#include <string>

namespace ru::tovrik::game::ui {

// The game's door to the publisher's SDK bridge, which lives in the layer above the game. The publisher
// layer installs the calls when it loads; without it nothing is shown and no reward ever comes.
class PublisherBridge {
 public:
  using ShowRewardFn = std::function<void(const std::string& position, std::function<void()> onReward,
                                          std::function<void()> musicResume)>;
  static void SetShowReward(ShowRewardFn fn);
  // Asks for a rewarded video; onReward runs when the SDK reports the reward earned. False (logged) when
  // no bridge is installed.
  static bool ShowReward(const std::string& position, std::function<void()> onReward,
                         std::function<void()> musicResume);
};

}  // namespace ru::tovrik::game::ui
