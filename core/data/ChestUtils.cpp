/*
 * Describes a chest by its first guaranteed reward, joining the amount text to a name.
 */
#include "core/data/ChestUtils.h"

#include "core/data/ChestStaticData.h"
#include "core/data/StaticDataContainer.h"

namespace ru::tovrik::core::Utils {

std::string ChestUtils::GetFirstItemDescription(Data::Static::ChestStaticData& chest) {
  const auto& rewards = chest.ConstantReward();
  if (rewards.empty()) return "";
  const auto* item = rewards.front();
  const auto* data = Data::Static::StaticDataContainer::Current();
  // The lookup treats Ident as a resource; with no container or no match, the raw Ident stands in
  // for the name.
  auto resource = data ? data->GetResourceByIdent(item->Ident) : nullptr;
  return item->StringAmount() + (resource ? resource->Name() : item->Ident);
}

}  // namespace ru::tovrik::core::Utils
