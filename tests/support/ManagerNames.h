#pragma once
#include <string>
#include <typeindex>
#include <vector>

#include "core/managers/GameManager.h"

namespace tests {

// The root's registrations in their order, by full type name: entries under their exact type are the
// registrations; the others come from base-type lookups.
inline std::vector<std::string> RegisteredManagerNames(const ru::tovrik::core::GameManager& root) {
  std::vector<std::string> names;
  for (auto& [type, manager] : root.managers())
    if (type == std::type_index(typeid(*manager))) names.push_back(ru::tovrik::core::FullTypeName(typeid(*manager)));
  return names;
}

}  // namespace tests
