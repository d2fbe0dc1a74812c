/*
 * Opens the cheats window on Tab or on a direct call, at most one at a time. Without
 * TOVRIK_DEV_BUILD, Update is empty and OpenCheats just returns false.
 */
#include "game/CheatsManager.h"

#include "core/managers/GameManager.h"
#include "core/ui/UiManager.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/input/Input.h"
#include "game/ui/CheatsWindow.h"

ENGINE_REGISTER_COMPONENT(ru::tovrik::game::CheatsManager, "CheatsManager");

namespace ru::tovrik::game {

void CheatsManager::Update() {
#ifdef TOVRIK_DEV_BUILD
  if (engine::Input::Current().GetKeyDown(engine::KeyCode::Tab)) OpenCheats();
#endif
}

bool CheatsManager::OpenCheats() {
#ifdef TOVRIK_DEV_BUILD
  auto* root = ::ru::tovrik::core::GameManager::instance;
  // The null test comes first, so a call made before the game root exists returns false.
  if (!root || !root->HasManager<::ru::tovrik::core::UI::UiManager>()) return false;
  auto* windows = root->GetManager<::ru::tovrik::core::UI::UiManager>();
  if (windows->HasWindow<ui::CheatsWindow>()) return false;
  return windows->OpenWindow<ui::CheatsWindow>() != nullptr;
#else
  return false;
#endif
}

}  // namespace ru::tovrik::game
