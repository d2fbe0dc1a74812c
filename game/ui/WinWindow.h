#pragma once
#include "core/ui/BaseWindow.h"

namespace ru::tovrik::game::ui {

// The plain result window after a won level: "NextLevelButton" restarts the level scene, which plays the
// next level (the index was already advanced by the win).
class WinWindow : public ::ru::tovrik::core::UI::Windows::BaseWindow {
 public:
  void Init() override;
  void OnNextLevelButtonClick();
  static std::shared_ptr<engine::Prefab> GetTemplate();
};

}  // namespace ru::tovrik::game::ui
