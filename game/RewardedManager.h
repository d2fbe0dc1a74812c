#pragma once
#include <string>

#include "core/managers/IBaseManager.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/Routine.h"

namespace ru::tovrik::game {

// The game's rewarded-video flow: shows a video at once when one is ready, otherwise opens the waiting
// window and polls the advertising manager every 0.1 s of real time until a video is ready (then shows
// it) or the player closes the window (then OnRewardedFailed). Every step is reported to the publisher's
// integration events with the placement.
class RewardedManager : public engine::Behaviour, public ::ru::tovrik::core::IBaseManager {
 public:
  static constexpr double POLL_SECONDS = 0.1;

  engine::Event<> OnRewardedShown;
  engine::Event<> OnRewardedFailed;

  template <class V>
  void Visit(V& v) {}

  void ShowRewarded(const std::string& placement);
  void ShowRewardedInternal();
  void OnRewardedShownInternal();
  bool waiting() const { return _waiting; }
  const std::string& lastPlacement() const { return _lastPlacement; }

 private:
  engine::Routine WaitForRewardedReady();
  std::string _lastPlacement;
  bool _waiting = false;
};

}  // namespace ru::tovrik::game
