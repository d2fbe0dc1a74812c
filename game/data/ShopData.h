#pragma once
#include <memory>
#include <string>
#include <vector>

#include "core/data/ResourceStaticData.h"
#include "engine/assets/Asset.h"
#include "game/data/SkinType.h"

namespace ru::tovrik::game::Data {

// The skin catalogue, in offer order: the first entry of the effective list is the default skin.
class ShopData : public engine::Asset {
 public:
  using Skins = std::vector<std::shared_ptr<::ru::tovrik::core::Data::Static::ResourceStaticData>>;

  Skins PlayerSkins;
  Skins IosPlayerSkins;  // not read by this build
  Skins AndroidPlayerSkins;

  // For Skin: AndroidPlayerSkins when it has an entry, else PlayerSkins; null for any other kind.
  const Skins* GetSkins(SkinType type) const;
  // Ident of the first skin of GetSkins(type); an empty (or missing) list throws std::out_of_range.
  std::string GetDefaultSkin(SkinType type) const;
  // A uniformly drawn entry of GetSkins(type); null when the list is empty or missing.
  std::shared_ptr<::ru::tovrik::core::Data::Static::ResourceStaticData> GetRandomSkin(SkinType type) const;

  template <class V>
  void Visit(V& v) {
    v("PlayerSkins", PlayerSkins);
    v("IosPlayerSkins", IosPlayerSkins);
    v("AndroidPlayerSkins", AndroidPlayerSkins);
  }
};

}  // namespace ru::tovrik::game::Data
