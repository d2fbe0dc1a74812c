/*
 * Splits a chest's items into guaranteed and drawn rewards on first use, and turns its price into
 * display text. The split is kept until Visit clears the flag or Prepare runs again; the price
 * text is built afresh on each call.
 */
#include "core/data/ChestStaticData.h"

#include <algorithm>

#include "engine/assets/TypeRegistry.h"

namespace ru::tovrik::core::Data::Static {

void ChestStaticData::Prepare() {
  _constantReward.clear();
  _randomReward.clear();
  // The lists point into Items, so adding or removing items invalidates them until Prepare runs
  // again.
  for (auto& item : Items) (item.IsConstantReward() ? _constantReward : _randomReward).push_back(&item);
  _prepared = true;
}

const std::vector<ChestPartItem*>& ChestStaticData::ConstantReward() {
  if (!_prepared) Prepare();
  return _constantReward;
}

const std::vector<ChestPartItem*>& ChestStaticData::RandomReward() {
  if (!_prepared) Prepare();
  return _randomReward;
}

}  // namespace ru::tovrik::core::Data::Static

ENGINE_REGISTER_ASSET(ru::tovrik::core::Data::Static::ChestStaticData, "ChestStaticData");

#include "core/data/StaticDataContainer.h"
#include "core/managers/GameManager.h"
#include "core/managers/Shop/ShopManager.h"

namespace ru::tovrik::core::Data::Static {

std::string ChestStaticData::GetStringPrice() const {
  // One Social entry is enough to make the whole price a money price; an empty Price is not one
  // and ends as an empty string.
  bool money = std::any_of(Price.begin(), Price.end(),
                           [](const auto& item) { return item.Type == ChestPartItemType::Social; });
  auto* root = GameManager::instance;
  if (money) {
    if (root && root->HasManager<Managers::Shop::ShopManager>())
      return root->GetManager<Managers::Shop::ShopManager>()->GetProductStringPrice(const_cast<ChestStaticData*>(this));
    return Price.empty() ? std::string() : std::to_string(Price.front().Amount) + " $";
  }
  const StaticDataContainer* data = StaticDataContainer::Current();
  std::string text;
  for (const auto& item : Price) {
    std::shared_ptr<BaseStaticData> record = data ? item.BaseStaticData(*data) : nullptr;
    // Entries are joined without separators, and an entry with no record shows its Ident.
    text += item.StringAmount() + (record ? record->Name() : item.Ident);
  }
  return text;
}

}  // namespace ru::tovrik::core::Data::Static
