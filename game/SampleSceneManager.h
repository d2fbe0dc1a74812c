#pragma once
#include <string>

#include "core/managers/BaseSceneManager.h"

namespace ru::tovrik::game {

// Controller of the level scene.
class SampleSceneManager : public ::ru::tovrik::core::Managers::BaseSceneManager {
 public:
  std::string GetSceneName() override { return "SampleScene"; }
};

}  // namespace ru::tovrik::game
