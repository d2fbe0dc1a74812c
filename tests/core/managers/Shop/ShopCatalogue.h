#pragma once
#include <memory>
#include <string>

#include "core/data/ChestStaticData.h"
#include "core/data/ResourceStaticData.h"
#include "core/data/StaticDataContainer.h"

namespace tovrik_test {

using ru::tovrik::core::Data::Static::ChestPartItem;
using ru::tovrik::core::Data::Static::ChestPartItemType;
using ru::tovrik::core::Data::Static::ChestStaticData;
using ru::tovrik::core::Data::Static::ResourceStaticData;

// A chest priced `amount` of `priceIdent` (of `priceType`) that grants one of each listed resource.
inline std::shared_ptr<ChestStaticData> MakeChest(const std::string& ident, ChestPartItemType priceType,
                                                  const std::string& priceIdent, int32_t amount,
                                                  std::initializer_list<std::string> rewards) {
  auto chest = std::make_shared<ChestStaticData>();
  chest->Ident = ident;
  chest->Price.push_back({priceType, priceIdent, amount});
  for (auto& reward : rewards) {
    ChestPartItem item;
    item.Type = ChestPartItemType::Resource;
    item.Ident = reward;
    chest->Items.push_back(item);
  }
  return chest;
}

// The shop's designer data: the ads-disabler resource, its product, a second product and a chest sold
// for soft currency (not a product).
struct ShopCatalogue {
  std::shared_ptr<ResourceStaticData> adsDisabler = [] {
    auto r = std::make_shared<ResourceStaticData>();
    r->Ident = "ads_disabler";
    return r;
  }();
  std::shared_ptr<ChestStaticData> noAds =
      MakeChest("com.tovrik.noads", ChestPartItemType::Social, "usd", 2, {"ads_disabler"});
  std::shared_ptr<ChestStaticData> gems = MakeChest("com.tovrik.gems", ChestPartItemType::Social, "usd", 5, {"gem"});
  std::shared_ptr<ChestStaticData> coinChest =
      MakeChest("coin_chest", ChestPartItemType::Resource, "coins", 10, {"gem"});

  void FillInto(ru::tovrik::core::Data::Static::StaticDataContainer& statics) const {
    statics.ResourcesStatic = {adsDisabler};
    statics.ChestsStatic = {coinChest, noAds, gems};
    statics.AdsParams.AdsDisablerResource = adsDisabler;
    statics.AdsParams.AdsDisablerChest = noAds;
  }
};

}  // namespace tovrik_test
