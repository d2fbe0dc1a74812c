/*
 * Closes the waiting window of the rewarded flow when either of its two buttons is tapped; both
 * share one handler.
 */
#include "game/ui/RewardedWindow.h"

#include "engine/assets/TypeRegistry.h"
#include "engine/ui/Button.h"

ENGINE_REGISTER_COMPONENT(ru::tovrik::game::ui::RewardedWindow, "RewardedWindow");

namespace ru::tovrik::game::ui {

void RewardedWindow::Init() {
  if (engine::Button* b = FindButton("CancelButton")) b->onClick.Add(this, &RewardedWindow::OnCancel);
  if (engine::Button* b = FindButton("CustomCloseButton")) b->onClick.Add(this, &RewardedWindow::OnCancel);
}

// Runs the common button click handling first, while the window is still open, then closes it.
void RewardedWindow::OnCancel() {
  OnButtonClick();
  Close();
}

std::shared_ptr<engine::Prefab> RewardedWindow::GetTemplate() {
  return GetLinkFromTemplateName("Prefabs/Windows/RewardedWindow");
}

}  // namespace ru::tovrik::game::ui
