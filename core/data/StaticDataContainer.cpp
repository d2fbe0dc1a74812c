/*
 * Finds resources and chests in the designer's lists by scanning them in order, and gives other
 * code access to the registered container through Current. Null list entries are skipped, and
 * results are shared pointers to the same records, not copies.
 */
#include "core/data/StaticDataContainer.h"

namespace ru::tovrik::core::Data::Static {

std::shared_ptr<ResourceStaticData> StaticDataContainer::GetResourceByIdent(const std::string& ident) const {
  for (const auto& resource : ResourcesStatic)
    if (resource && resource->Ident == ident) return resource;
  return nullptr;
}

std::shared_ptr<ChestStaticData> StaticDataContainer::GetChestByIdent(const std::string& ident) const {
  for (const auto& chest : ChestsStatic)
    if (chest && chest->Ident == ident) return chest;
  return nullptr;
}

// An empty postfix matches every non-null chest, since any string ends with it; no match gives an
// empty list.
std::vector<std::shared_ptr<ChestStaticData>> StaticDataContainer::GetChestsByIdentPostfix(
    const std::string& identPostfix) const {
  std::vector<std::shared_ptr<ChestStaticData>> found;
  for (const auto& chest : ChestsStatic)
    if (chest && chest->Ident.ends_with(identPostfix)) found.push_back(chest);
  return found;
}

std::vector<std::shared_ptr<ChestStaticData>> StaticDataContainer::GetChestsByType(const std::string& chestType) const {
  std::vector<std::shared_ptr<ChestStaticData>> found;
  for (const auto& chest : ChestsStatic)
    if (chest && chest->Type == chestType) found.push_back(chest);
  return found;
}

}  // namespace ru::tovrik::core::Data::Static

#include "core/managers/GameManager.h"
#include "engine/assets/TypeRegistry.h"

namespace ru::tovrik::core::Data::Static {

// Presence is tested before the manager is fetched, so callers get null rather than a failed
// lookup and must check for it.
StaticDataContainer* StaticDataContainer::Current() {
  auto* root = GameManager::instance;
  if (!root || !root->HasManager<StaticDataContainer>()) return nullptr;
  return root->GetManager<StaticDataContainer>();
}

}  // namespace ru::tovrik::core::Data::Static

ENGINE_REGISTER_ASSET(ru::tovrik::core::Data::Static::StaticDataContainer, "StaticDataContainer");
