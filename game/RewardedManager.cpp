/*
 * Takes a request for a rewarded video from placement to outcome. ShowRewarded either shows the
 * video directly or starts one polling routine, and both paths meet in ShowRewardedInternal. The
 * placement is shared state: each report reads the latest one, so a request made during a wait
 * renames the pending one.
 */
#include "game/RewardedManager.h"

#include "core/managers/Ads/AdsManager.h"
#include "core/managers/Integrations/VantorIntegrationManager.h"
#include "core/ui/UiManager.h"
#include "engine/assets/TypeRegistry.h"
#include "game/ui/RewardedWindow.h"
#include "game/ui/UiAccess.h"

ENGINE_REGISTER_COMPONENT(ru::tovrik::game::RewardedManager, "RewardedManager");

namespace ru::tovrik::game {

using ::ru::tovrik::core::Managers::Ads::AdsManager;
using ::ru::tovrik::core::Managers::Integrations::VantorIntegrationManager;
using ::ru::tovrik::core::UI::UiManager;
using ui::Manager;

void RewardedManager::ShowRewarded(const std::string& placement) {
  _lastPlacement = placement;
  if (Manager<AdsManager>()->CanShowRewarded()) {
    Manager<VantorIntegrationManager>()->RewardedAvailable(_lastPlacement);
    ShowRewardedInternal();
  } else if (!_waiting) {
    Manager<VantorIntegrationManager>()->RewardedNotAvailable(_lastPlacement);
    StartRoutine(WaitForRewardedReady());
  }
}

void RewardedManager::ShowRewardedInternal() {
  Manager<UiManager>()->CloseWindow<ui::RewardedWindow>();
  Manager<VantorIntegrationManager>()->RewardedShow(_lastPlacement);
  auto* ads = Manager<AdsManager>();
  // Clears every earlier subscription to this event, so one finished video raises OnRewardedShown
  // once even if a previous show never answered.
  ads->OnRewardedShown.Clear();
  ads->OnRewardedShown.Add(this, &RewardedManager::OnRewardedShownInternal);
  ads->ShowRewarded();
}

void RewardedManager::OnRewardedShownInternal() {
  Manager<VantorIntegrationManager>()->RewardedShown(_lastPlacement);
  // Unsubscribes before raising, so a listener that requests another video cannot have its new
  // subscription removed here.
  Manager<AdsManager>()->OnRewardedShown.Remove(this, &RewardedManager::OnRewardedShownInternal);
  OnRewardedShown.Raise();
}

engine::Routine RewardedManager::WaitForRewardedReady() {
  _waiting = true;
  auto* windows = Manager<UiManager>();
  if (!windows->HasWindow<ui::RewardedWindow>()) windows->OpenWindow<ui::RewardedWindow>();
  // The open window doubles as the cancel flag: closing it ends the loop, and the check below then
  // reports failure.
  while (!Manager<AdsManager>()->CanShowRewarded() && Manager<UiManager>()->HasWindow<ui::RewardedWindow>())
    co_await engine::WaitForSecondsRealtime(POLL_SECONDS);
  if (Manager<UiManager>()->HasWindow<ui::RewardedWindow>()) ShowRewardedInternal();
  else OnRewardedFailed.Raise();
  _waiting = false;
}

}  // namespace ru::tovrik::game
