/*
 * Chooses the skin list in force for a kind and takes the default or a random skin from it. Both
 * go through GetSkins, so they agree on the list.
 */
#include "game/data/ShopData.h"

#include <stdexcept>

#include "engine/assets/TypeRegistry.h"
#include "engine/core/Random.h"

namespace ru::tovrik::game::Data {

const ShopData::Skins* ShopData::GetSkins(SkinType type) const {
  if (type != SkinType::Skin) return nullptr;
  // The lists are not merged: a single Android entry hides all of PlayerSkins.
  return AndroidPlayerSkins.empty() ? &PlayerSkins : &AndroidPlayerSkins;
}

std::string ShopData::GetDefaultSkin(SkinType type) const {
  const Skins* skins = GetSkins(type);
  // A null first entry throws as well, since it has no Ident to return.
  if (!skins || skins->empty() || !skins->front())
    throw std::out_of_range("ShopData: the skin list is empty; the catalogue needs at least one skin");
  return skins->front()->Ident;
}

std::shared_ptr<::ru::tovrik::core::Data::Static::ResourceStaticData> ShopData::GetRandomSkin(SkinType type) const {
  const Skins* skins = GetSkins(type);
  if (!skins || skins->empty()) return nullptr;
  return (*skins)[size_t(engine::Random::Range(0, int(skins->size())))];
}

}  // namespace ru::tovrik::game::Data

ENGINE_REGISTER_ASSET(ru::tovrik::game::Data::ShopData, "ShopData");
