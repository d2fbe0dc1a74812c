#pragma once
#include "core/ui/BaseWindow.h"

namespace ru::tovrik::game::ui {

// The waiting window of the rewarded flow; while it is open the flow keeps waiting for a video.
// "CancelButton" and "CustomCloseButton" close it (the player gives up).
class RewardedWindow : public ::ru::tovrik::core::UI::Windows::BaseWindow {
 public:
  void Init() override;
  static std::shared_ptr<engine::Prefab> GetTemplate();

 private:
  void OnCancel();
};

}  // namespace ru::tovrik::game::ui
