/*
 * Resolves an owned item to its static record by choosing the list to search from Type and looking
 * up Ident there.
 */
#include "core/data/UserItemData.h"

#include "core/data/StaticDataContainer.h"

namespace ru::tovrik::core::Data::Dynamic::User {

std::shared_ptr<Static::BaseStaticData> UserItemData::BaseStaticData(const Static::StaticDataContainer& container) const {
  switch (Type) {
    case Static::ChestPartItemType::Resource: return container.GetResourceByIdent(Ident);
    case Static::ChestPartItemType::Chest: return container.GetChestByIdent(Ident);
    default: return nullptr;
  }
}

// Looks up the registered container on every call, so the result can be null before start-up and
// found later.
std::shared_ptr<Static::BaseStaticData> UserItemData::BaseStaticData() const {
  const Static::StaticDataContainer* container = Static::StaticDataContainer::Current();
  return container ? BaseStaticData(*container) : nullptr;
}

}  // namespace ru::tovrik::core::Data::Dynamic::User
