#include "game/SampleSceneManager.h"

#include "engine/assets/TypeRegistry.h"

#include "core/managers/Ads/AdsManager.h"
#include "core/managers/GameManager.h"
#include "core/managers/ScenesManager.h"

ENGINE_REGISTER_COMPONENT(ru::tovrik::game::SampleSceneManager, "SampleSceneManager");

namespace ru::tovrik::game {

void SampleSceneManager::RestartScene() { RestartSceneForce(); }

void SampleSceneManager::RestartSceneForce() {
  auto* root = ::ru::tovrik::core::GameManager::instance;
  if (!root) return;
  if (root->HasManager<::ru::tovrik::core::Managers::Ads::AdsManager>())
    root->GetManager<::ru::tovrik::core::Managers::Ads::AdsManager>()->HideBanners();
  root->GetManager<::ru::tovrik::core::Managers::ScenesManager>()->SwitchToScene("SampleScene", true);
}

}  // namespace ru::tovrik::game
