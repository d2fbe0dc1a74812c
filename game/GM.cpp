/*
 * Extends the framework start-up with the game's own managers, attached one after another inside a
 * single routine.
 */
#include "game/GM.h"

#include "core/managers/Integrations/VantorIntegrationManager.h"
#include "engine/assets/TypeRegistry.h"
#include "game/CheatsManager.h"
#include "game/ChinaPrivacyManager.h"
#include "game/RewardedManager.h"
#include "game/SampleSceneManager.h"
#include "game/ShopManager.h"
#include "game/ShopSceneManager.h"

namespace ru::tovrik::game {

engine::Routine GM::Instantiate() {
  // The base routine has to finish first, because the managers below are added to what it sets up;
  // nothing yields between the additions.
  co_await GameManagerT::Instantiate();
  AddManager<RewardedManager>();
  AddManager<::ru::tovrik::core::Managers::Integrations::VantorIntegrationManager>();
  AddManager<ShopManager>();
  AddManager<SampleSceneManager>();
  AddManager<ShopSceneManager>();
  AddManager<CheatsManager>();
  AddManager<ChinaPrivacyManager>();
  co_await engine::NextFrame();
}

}  // namespace ru::tovrik::game

ENGINE_REGISTER_COMPONENT(ru::tovrik::game::GM, "GM");
