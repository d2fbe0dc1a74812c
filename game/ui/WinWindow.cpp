/*
 * Connects the window's single button to a scene restart followed by closing, and names the prefab
 * the window is made from.
 */
#include "game/ui/WinWindow.h"

#include "engine/assets/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "game/SampleSceneManager.h"
#include "game/ui/UiAccess.h"

ENGINE_REGISTER_COMPONENT(ru::tovrik::game::ui::WinWindow, "WinWindow");

namespace ru::tovrik::game::ui {

void WinWindow::Init() {
  // A template without the button is accepted; nothing is hooked up then.
  if (engine::Button* next = FindButton("NextLevelButton")) next->onClick.Add(this, &WinWindow::OnNextLevelButtonClick);
}

void WinWindow::OnNextLevelButtonClick() {
  Manager<SampleSceneManager>()->RestartScene();
  Close();
}

std::shared_ptr<engine::Prefab> WinWindow::GetTemplate() { return GetLinkFromTemplateName("Prefabs/Windows/WinWindow"); }

}  // namespace ru::tovrik::game::ui
