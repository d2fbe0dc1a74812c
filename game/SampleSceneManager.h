#pragma once
#include <string>

#include "core/managers/BaseSceneManager.h"

namespace ru::tovrik::game {

// Controller of the level scene.
class SampleSceneManager : public ::ru::tovrik::core::Managers::BaseSceneManager {
 public:
  std::string GetSceneName() override { return "SampleScene"; }
  // Back into the level scene after a result window or the rate-us prompt (may show the prompt or an
  // advertisement first).
  void RestartScene();
  // Reloads the level scene at once.
  void RestartSceneForce();
};

}  // namespace ru::tovrik::game
