#pragma once
#include <stdexcept>

#include "core/managers/GameManager.h"
#include "game/data/GameDynamicDataContainer.h"
#include "game/data/GameStaticDataContainer.h"

namespace ru::tovrik::game::ui {

// Registry look-ups used by the game's windows (a missing root is a programming error).
template <class T>
T* Manager() {
  auto* root = ::ru::tovrik::core::GameManager::instance;
  if (!root) throw std::logic_error("no root object (GameManager) for the UI to reach its managers");
  return root->GetManager<T>();
}
inline Data::GameUserData& God() { return Manager<Data::GameDynamicDataContainer>()->God(); }
inline Data::GameStaticDataContainer& StaticData() { return *Manager<Data::GameStaticDataContainer>(); }

}  // namespace ru::tovrik::game::ui
