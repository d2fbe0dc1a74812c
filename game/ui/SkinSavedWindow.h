#pragma once
#include "core/ui/BaseWindow.h"

namespace ru::tovrik::game::ui {

// Offers the rescued skin for a rewarded video. "RewardedButton" asks the SDK bridge for the video; the
// reward grants and dresses the skin and swaps "RewardedPanel" for "ContinuePanel". "NextLevelButton" and
// "ContinueButton" go on to the next level without waiting for the video.
class SkinSavedWindow : public ::ru::tovrik::core::UI::Windows::BaseWindow {
 public:
  void Init() override;
  void OnRewardedButtonClick();
  void OnRewardedShown();
  void OnNextLevelButtonClick();
  static std::shared_ptr<engine::Prefab> GetTemplate();
};

}  // namespace ru::tovrik::game::ui
