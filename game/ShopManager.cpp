/*
 * Picks, grants and equips skins by combining the shop's static skin lists with the live user
 * record. Both are looked up again on each call, so nothing here can go stale. AddNextSkin chains
 * the other steps: pick from the list, add to the record, then wear.
 */
#include "game/ShopManager.h"

#include <algorithm>

#include "core/data/ResourceStaticData.h"
#include "core/managers/GameManager.h"
#include "engine/assets/TypeRegistry.h"
#include "game/data/GameDynamicDataContainer.h"
#include "game/data/GameStaticDataContainer.h"

namespace ru::tovrik::game {

namespace {
Data::GameUserData& User() {
  return ::ru::tovrik::core::GameManager::instance->GetManager<Data::GameDynamicDataContainer>()->God();
}
// Without a shop table this gives null, which the callers treat as "no skins of this kind".
const Data::ShopData::Skins* SkinsOf(Data::SkinType type) {
  auto* data = ::ru::tovrik::core::GameManager::instance->GetManager<Data::GameStaticDataContainer>();
  return data->Shop ? data->Shop->GetSkins(type) : nullptr;
}
// The order in which ActivateSkin searches. A new kind needs an entry here and its own branch in
// ActivateSkinByType, which ignores everything but Skin.
constexpr Data::SkinType kSkinTypes[] = {Data::SkinType::Skin};
}  // namespace

std::shared_ptr<ShopManager::ResourceStaticData> ShopManager::GetNextSkin(Data::SkinType skinType) {
  const auto* skins = SkinsOf(skinType);
  if (!skins) return nullptr;
  auto& user = User();
  // List order decides: with A owned and B and C not, B is returned. Empty entries are skipped.
  for (const auto& skin : *skins)
    if (skin && !user.HasItem(*skin, 1)) return skin;
  return nullptr;
}

void ShopManager::AddSkin(const ResourceStaticData& resourceStaticData) { User().AddItemAmount(resourceStaticData, 1); }

void ShopManager::ActivateSkin(const ResourceStaticData& resourceStaticData) {
  for (Data::SkinType type : kSkinTypes) {
    const auto* skins = SkinsOf(type);
    if (!skins) continue;
    // Compares addresses, so a copy with the same Ident counts as unlisted.
    bool listed = std::any_of(skins->begin(), skins->end(), [&](const auto& s) { return s.get() == &resourceStaticData; });
    if (listed) {
      ActivateSkinByType(resourceStaticData, type);
      return;
    }
  }
}

void ShopManager::ActivateSkinByType(const ResourceStaticData& resourceStaticData, Data::SkinType skinType) {
  if (skinType != Data::SkinType::Skin) return;
  User().SetSkinResourceIdent(resourceStaticData.Ident);
}

bool ShopManager::IsActiveSkin(const ResourceStaticData& resourceStaticData) {
  return User().SkinResourceStaticData().get() == &resourceStaticData;
}

void ShopManager::AddNextSkin(Data::SkinType skinType) {
  auto next = GetNextSkin(skinType);
  if (!next) return;
  AddSkin(*next);
  ActivateSkin(*next);
}

}  // namespace ru::tovrik::game

ENGINE_REGISTER_COMPONENT(ru::tovrik::game::ShopManager, "ShopManager");
