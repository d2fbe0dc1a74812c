/*
 * Fills the registry behind GetManager: each manager goes into an ordered list and a type-keyed
 * map as a raw pointer, with plain objects also held by a shared pointer.
 */
#include "core/managers/GameManager.h"

#include <cstdlib>
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/TypeName.h"

namespace ru::tovrik::core {

std::string FullTypeName(const std::type_info& type) {
  std::string name = engine::DemangledName(type);
  std::string dotted;
  for (size_t i = 0; i < name.size(); ++i) {
    // Each "::" pair becomes one dot, so "a::b" gives "a.b"; a lone colon is kept.
    if (name[i] == ':' && i + 1 < name.size() && name[i + 1] == ':') {
      dotted += '.';
      ++i;
    } else {
      dotted += name[i];
    }
  }
  return dotted;
}

void GameManager::AddManager(IBaseManager* manager) {
  if (!manager) throw std::invalid_argument("GameManager.AddManager: the manager is null");
  if (auto* component = dynamic_cast<engine::Component*>(manager)) component->node()->DontDestroyOnLoad();
  auto key = std::type_index(typeid(*manager));
  // Checked before either container is touched, so a refused manager leaves both unchanged.
  if (_index.count(key))
    throw std::invalid_argument("An item with the same key has already been added. Key: " + FullTypeName(typeid(*manager)));
  _managers.emplace_back(key, manager);
  _index.emplace(key, manager);
}

void GameManager::AddManager(std::shared_ptr<IBaseManager> manager) {
  // Registration comes first: if it throws, the pointer is not kept.
  AddManager(manager.get());
  _owned.push_back(std::move(manager));
}

}  // namespace ru::tovrik::core
