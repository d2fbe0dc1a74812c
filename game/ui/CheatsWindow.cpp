/*
 * Lets a developer choose a level and jump to it, grant skins and reset progress from inside the
 * game. The chosen level is held in the window as a 0-based index and reaches the user data only
 * when the jump is made, so stepping back and forth changes nothing else. Handlers that stay in
 * the window end in Show, which redraws the label and the message; those that change the level
 * close it and force a scene restart.
 */
#ifdef TOVRIK_DEV_BUILD
#include "game/ui/CheatsWindow.h"

#include "core/data/ResourceStaticData.h"
#include "core/managers/ServerManager.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/SampleSceneManager.h"
#include "game/ShopManager.h"
#include "game/data/ShopData.h"
#include "game/ui/UiAccess.h"

ENGINE_REGISTER_COMPONENT(ru::tovrik::game::ui::CheatsWindow, "CheatsWindow");

namespace ru::tovrik::game::ui {

void CheatsWindow::Init() {
  // The choice starts at the level being played, so a jump without stepping replays it.
  _chosenLevel = God().CurrentLevelIndex();
  if (auto* b = FindButton("PrevLevelButton")) b->onClick.Add(this, &CheatsWindow::OnPrevLevel);
  if (auto* b = FindButton("NextLevelButton")) b->onClick.Add(this, &CheatsWindow::OnNextLevel);
  if (auto* b = FindButton("GoToLevelButton")) b->onClick.Add(this, &CheatsWindow::OnGoToLevel);
  if (auto* b = FindButton("GrantSkinButton")) b->onClick.Add(this, &CheatsWindow::OnGrantSkin);
  if (auto* b = FindButton("ResetSaveButton")) b->onClick.Add(this, &CheatsWindow::OnResetSave);
  Show("");
}

// Rewrites both texts on each call, so an empty info clears the previous message. Index 0 is shown
// as "Level 1".
void CheatsWindow::Show(const std::string& info) {
  if (engine::Node* label = FindPart("LevelLabel"))
    if (auto* text = label->GetComponent<engine::Text>()) text->SetText("Level " + std::to_string(_chosenLevel + 1));
  if (engine::Node* line = FindPart("Info"))
    if (auto* text = line->GetComponent<engine::Text>()) text->SetText(info);
}

void CheatsWindow::OnPrevLevel() {
  // Stops at 0, the first level.
  if (_chosenLevel > 0) --_chosenLevel;
  Show("");
}

void CheatsWindow::OnNextLevel() {
  ++_chosenLevel;
  Show("");
}

void CheatsWindow::OnGoToLevel() {
  engine::Log::Info("Cheats: jump to level " + std::to_string(_chosenLevel + 1));
  // The index is stored before the restart below, so that the scene starts again with the chosen
  // level already set.
  God().SetCurrentLevelIndex(_chosenLevel);
  Close();
  Manager<SampleSceneManager>()->RestartSceneForce();
}

void CheatsWindow::OnGrantSkin() {
  auto* shop = Manager<ShopManager>();
  // Fetched before the grant, because its name is needed afterwards for the log and the message,
  // and an empty result means there is nothing left to grant.
  auto next = shop->GetNextSkin(Data::SkinType::Skin);
  if (!next) {
    Show("Every skin is owned");
    return;
  }
  shop->AddNextSkin(Data::SkinType::Skin);
  engine::Log::Info("Cheats: granted skin " + next->Ident);
  Show("Granted " + next->Ident);
}

void CheatsWindow::OnResetSave() {
  engine::Log::Info("Cheats: reset the save");
  Manager<::ru::tovrik::core::Managers::ServerManager>()->ClearAll();
  // The records in memory go back to a first run: level 1, no skins, consent and schedule as new.
  auto& god = God();
  // Without a shop or a skin list only this part is skipped; the level and the rating time are
  // still reset below.
  if (auto& shop = StaticData().Shop)
    if (auto* skins = shop->GetSkins(Data::SkinType::Skin)) {
      // Amounts are changed by a difference, so an owned amount of 3 is cancelled by adding -3.
      // Skins at 0 are passed over.
      for (auto& skin : *skins)
        if (int amount = god.GetResourceAmount(skin->Ident); amount > 0) god.AddItemAmount(*skin, -amount);
      if (!skins->empty()) god.SetSkinResourceIdent(shop->GetDefaultSkin(Data::SkinType::Skin));
    }
  god.SetCurrentLevelIndex(0);
  god.SetRateUsShowTime(0);
  _chosenLevel = 0;
  Close();
  Manager<SampleSceneManager>()->RestartSceneForce();
}

std::shared_ptr<engine::Prefab> CheatsWindow::GetTemplate() { return GetLinkFromTemplateName("Prefabs/Windows/CheatsWindow"); }

}  // namespace ru::tovrik::game::ui
#endif
