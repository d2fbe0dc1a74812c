#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "core/data/ChestPartItemType.h"

namespace ru::tovrik::core::Data::Static {
class BaseStaticData;
class StaticDataContainer;
}  // namespace ru::tovrik::core::Data::Static

namespace ru::tovrik::core::Data::Dynamic::User {

// One owned item (or a price entry): kind, identifier of the static record, amount.
class UserItemData {
 public:
  UserItemData() = default;
  UserItemData(Static::ChestPartItemType type, std::string ident, int32_t amount)
      : Type(type), Ident(std::move(ident)), Amount(amount) {}

  Static::ChestPartItemType Type = Static::ChestPartItemType::Resource;
  std::string Ident;
  int32_t Amount = 0;

  // Amount in decimal.
  std::string StringAmount() const { return std::to_string(Amount); }
  // The static record this item names in the given container (resource or chest); null for other kinds
  // or unknown identifiers.
  std::shared_ptr<Static::BaseStaticData> BaseStaticData(const Static::StaticDataContainer& container) const;
  // The same in the registered static data container; null when there is none.
  std::shared_ptr<Static::BaseStaticData> BaseStaticData() const;

  template <class V>
  void Visit(V& v) {
    v("Type", Type);
    v("Ident", Ident);
    v("Amount", Amount);
  }
};

}  // namespace ru::tovrik::core::Data::Dynamic::User
