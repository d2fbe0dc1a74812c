/*
 * Offers two ways on from a lost skin: go on to the next level or play the last one again. Both
 * restart the scene and close the window; they differ only in the level index.
 */
#include "game/ui/SkinNotSavedWindow.h"

#include "engine/assets/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "game/SampleSceneManager.h"
#include "game/ui/UiAccess.h"

ENGINE_REGISTER_COMPONENT(ru::tovrik::game::ui::SkinNotSavedWindow, "SkinNotSavedWindow");

namespace ru::tovrik::game::ui {

void SkinNotSavedWindow::Init() {
  if (engine::Button* b = FindButton("NextLevelButton")) b->onClick.Add(this, &SkinNotSavedWindow::OnNextLevelButtonClick);
  if (engine::Button* b = FindButton("RestartLevelButton"))
    b->onClick.Add(this, &SkinNotSavedWindow::OnRestartLevelButtonClick);
}

void SkinNotSavedWindow::OnNextLevelButtonClick() {
  Manager<SampleSceneManager>()->RestartScene();
  Close();
}

// The index already points to the next level here, so 5 goes back to 4 before the restart. Expects
// a current index of at least 1.
void SkinNotSavedWindow::OnRestartLevelButtonClick() {
  auto& god = God();
  god.SetCurrentLevelIndex(god.CurrentLevelIndex() - 1);
  Manager<SampleSceneManager>()->RestartScene();
  Close();
}

std::shared_ptr<engine::Prefab> SkinNotSavedWindow::GetTemplate() {
  return GetLinkFromTemplateName("Prefabs/Windows/SkinNotSavedWindow");
}

}  // namespace ru::tovrik::game::ui
