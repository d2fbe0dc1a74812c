#pragma once
#ifdef TOVRIK_DEV_BUILD
#include "core/ui/BaseWindow.h"

namespace ru::tovrik::game::ui {

// Development builds only: pick a level ("PrevLevelButton" / "NextLevelButton", shown in "LevelLabel")
// and play it ("GoToLevelButton"), grant the next skin ("GrantSkinButton"), or wipe the save
// ("ResetSaveButton"; the game restarts from the first level with nothing owned).
class CheatsWindow : public ::ru::tovrik::core::UI::Windows::BaseWindow {
 public:
  void Init() override;
  void OnPrevLevel();
  void OnNextLevel();
  void OnGoToLevel();
  void OnGrantSkin();
  void OnResetSave();
  int chosenLevel() const { return _chosenLevel; }
  static std::shared_ptr<engine::Prefab> GetTemplate();

 private:
  void Show(const std::string& info);
  int _chosenLevel = 0;  // 0-based
};

}  // namespace ru::tovrik::game::ui
#endif
