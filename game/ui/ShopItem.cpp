/*
 * Shows one skin of the shop as locked or owned and wears it when tapped. While enabled, the item
 * listens to its button and to user data changes, so a change in ownership or in the worn skin can
 * redraw it without rebuilding the list.
 */
#include "game/ui/ShopItem.h"

#include "core/data/Constants.h"
#include "core/data/ResourceStaticData.h"
#include "core/managers/Sound/SoundManager.h"
#include "core/utils/SceneObjectUtils.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/core/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/ShopManager.h"
#include "game/ui/UiAccess.h"

ENGINE_REGISTER_COMPONENT(ru::tovrik::game::ui::ShopItem, "ShopItem");

namespace ru::tovrik::game::ui {

using ::ru::tovrik::core::Data::Static::ResourceStaticData;
using ::ru::tovrik::core::Utils::SceneObjectUtils;

void ShopItem::OnEnable() {
  if (auto* button = GetComponent<engine::Button>()) button->onClick.Add(this, &ShopItem::OnClick);
  God().UserDataChangedEvent.Add(this, &ShopItem::UpdateInternal);
}

void ShopItem::OnDisable() {
  if (auto* button = GetComponent<engine::Button>()) button->onClick.Remove(this, &ShopItem::OnClick);
  // Reaching the user data needs a live game manager, so during shutdown the removal is skipped.
  if (auto* root = ::ru::tovrik::core::GameManager::instance; root && root->IsAlive())
    God().UserDataChangedEvent.Remove(this, &ShopItem::UpdateInternal);
}

void ShopItem::UpdateInternal() {
  auto record = Data.As<ResourceStaticData>();
  if (!record) return;
  // A skin counts as owned from an amount of 1.
  bool owned = God().GetResourceAmount(record->Ident) >= 1;
  auto part = [this](const char* name) { return SceneObjectUtils::FindDescendent(node(), name); };
  if (engine::Node* locked = part("Locked")) locked->SetActive(!owned);
  if (engine::Node* unlocked = part("Unlocked")) unlocked->SetActive(owned);
  // For a locked skin the icon and the selection mark are not touched.
  if (!owned) return;
  if (engine::Node* icon = part("Icon"))
    if (auto* image = icon->GetComponent<engine::Image>()) image->SetSprite(record->IconPath());
  if (engine::Node* selected = part("Selected")) selected->SetActive(Manager<ShopManager>()->IsActiveSkin(*record));
}

void ShopItem::OnClick() {
  auto record = Data.As<ResourceStaticData>();
  if (!record) return;
  // The button listens on locked skins too, so ownership is tested again here; a locked or empty
  // item neither changes the skin nor plays the sound.
  if (God().GetResourceAmount(record->Ident) < 1) return;
  Manager<ShopManager>()->ActivateSkin(*record);
  ::ru::tovrik::core::Managers::Sound::SoundManager::TryPlay(::ru::tovrik::core::Constants::SoundType::ShopSelect);
}

}  // namespace ru::tovrik::game::ui
