#pragma once
#include <string>

#include "core/managers/BaseSceneManager.h"

namespace ru::tovrik::game {

// Controller of the shop scene.
class ShopSceneManager : public ::ru::tovrik::core::Managers::BaseSceneManager {
 public:
  std::string GetSceneName() override { return "ShopScene"; }
};

}  // namespace ru::tovrik::game
