#pragma once
#include <string>
#include <vector>

#include "core/data/BaseStaticData.h"
#include "core/data/ChestPartItem.h"
#include "core/data/UserItemData.h"

namespace ru::tovrik::core::Data::Static {

// A reward box: opening costs Price and yields the guaranteed rewards plus at most one drawn reward.
class ChestStaticData : public BaseStaticData {
 public:
  // Minimum seconds between two openings; 0 = no limit.
  float PeriodForCollect = 0.0f;
  std::vector<Dynamic::User::UserItemData> Price;
  std::vector<ChestPartItem> Items;

  std::string GetSubFolderName() const override { return "Chests"; }

  // Items with a constant-reward formula, in order (split on first use).
  const std::vector<ChestPartItem*>& ConstantReward();
  // Every other item, in order.
  const std::vector<ChestPartItem*>& RandomReward();
  // Splits Items into the two lists (again).
  void Prepare();
  // The price as text: for a money price the purchase manager's price string, otherwise each price
  // item's amount followed by the record's display name.
  std::string GetStringPrice() const;

  template <class V>
  void Visit(V& v) {
    BaseStaticData::Visit(v);
    v("PeriodForCollect", PeriodForCollect);
    v("Price", Price);
    v("Items", Items);
    _prepared = false;  // a read replaces Items
  }

 private:
  std::vector<ChestPartItem*> _constantReward;
  std::vector<ChestPartItem*> _randomReward;
  bool _prepared = false;
};

}  // namespace ru::tovrik::core::Data::Static
