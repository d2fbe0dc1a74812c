#pragma once
#include "core/managers/GameManager.h"

namespace ru::tovrik::game {

// Optional manager lookup for level components: development scenes and tests run them without the root
// object, so a missing registry or manager reads as null instead of an error.
class ManagerLookup {
 public:
  template <class T>
  static T* Find() {
    auto* root = ::ru::tovrik::core::GameManager::instance;
    if (!root || !root->HasManager<T>()) return nullptr;
    return root->GetManager<T>();
  }
};

}  // namespace ru::tovrik::game
