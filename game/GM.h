#pragma once
#include "core/managers/GameManagerT.h"
#include "game/data/GameDynamicDataContainer.h"
#include "game/data/GameStaticDataContainer.h"

namespace ru::tovrik::game {

// The game's root component. After the framework start-up (and its one-frame wait) it registers
// RewardedManager, VantorIntegrationManager, the skin ShopManager, SampleSceneManager, ShopSceneManager,
// CheatsManager and ChinaPrivacyManager, then waits one frame.
class GM : public ::ru::tovrik::core::GameManagerT<Data::GameStaticDataContainer, Data::GameDynamicDataContainer> {
 public:
  engine::Routine Instantiate() override;

  template <class V>
  void Visit(V& v) {}
};

}  // namespace ru::tovrik::game
