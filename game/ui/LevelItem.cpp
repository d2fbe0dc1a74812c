/*
 * Draws one level marker by switching its named child nodes on and off, comparing the level's
 * index with the player's current one.
 */
#include "game/ui/LevelItem.h"

#include "core/utils/SceneObjectUtils.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/core/Node.h"
#include "game/ShopManager.h"
#include "game/data/LevelStaticData.h"
#include "game/ui/UiAccess.h"

ENGINE_REGISTER_COMPONENT(ru::tovrik::game::ui::LevelItem, "LevelItem");

namespace ru::tovrik::game::ui {

using ::ru::tovrik::core::Utils::SceneObjectUtils;

void LevelItem::UpdateInternal() {
  auto level = Data.As<Data::LevelStaticData>();
  // Without a level record the parts stay as they were.
  if (!level) return;
  int current = God().CurrentLevelIndex();
  auto show = [this](const char* name, bool on) {
    if (engine::Node* part = SceneObjectUtils::FindDescendent(node(), name)) part->SetActive(on);
  };
  // Exactly one of these three conditions holds. With current level 4, index 3 shows "Previous", 4
  // "Current" and 5 "Next".
  show("Previous", level->Index < current);
  show("Current", level->Index == current);
  show("Next", level->Index > current);
  // Passed levels drop out at the first test, before the shop or the level's Bonus() is asked.
  bool bonus = level->Index >= current && Manager<ShopManager>()->GetNextSkin(Data::SkinType::Skin) && level->Bonus();
  show("Bonus", bonus);
}

}  // namespace ru::tovrik::game::ui
