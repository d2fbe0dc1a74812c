#pragma once
#include "core/ui/BaseWindow.h"

namespace ru::tovrik::game::ui {

// After a level whose skin bearer was lost: "NextLevelButton" goes on, "RestartLevelButton" replays the
// level just played (the level index goes back by one).
class SkinNotSavedWindow : public ::ru::tovrik::core::UI::Windows::BaseWindow {
 public:
  void Init() override;
  void OnNextLevelButtonClick();
  void OnRestartLevelButtonClick();
  static std::shared_ptr<engine::Prefab> GetTemplate();
};

}  // namespace ru::tovrik::game::ui
