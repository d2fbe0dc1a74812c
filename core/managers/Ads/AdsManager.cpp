/*
 * Routes advertising requests to the first network able to serve them and raises the networks'
 * events again as its own. Awake builds the list, then Init and the subscriptions run for each
 * network. Two kinds of state gate the requests: the disabled switch blocks interstitials and
 * banners but not rewarded videos, and two timestamps hold back interstitials. The interval runs
 * from a network's shown event, not from the request to show.
 */
#include "core/managers/Ads/AdsManager.h"

#include "core/data/StaticDataContainer.h"
#include "core/data/TimeUtils.h"
#include "core/managers/GameManager.h"
#include "engine/assets/TypeRegistry.h"

namespace ru::tovrik::core::Managers::Ads {

using Utils::TimeUtils;

void AdsManager::Awake() {
  _sessionStartTime = TimeUtils::EpochNow();
  _managers.clear();
  AddConfiguredManagers();
  for (BaseAdsManager* network : Networks()) Attach(network);
  // Set last: while it is false AddManager only appends, so the loop above attaches each
  // configured network once. Set earlier, those networks would be Init-ed and subscribed twice.
  _setUp = true;
}

void AdsManager::Attach(BaseAdsManager* network) {
  // Init comes before the subscriptions, so events raised inside it are not forwarded; a network
  // that starts at once is seen through Initialized().
  network->Init();
  network->OnInitialized.Add(this, &AdsManager::HandleInitialized);
  network->OnRewardedShown.Add(this, &AdsManager::HandleRewardedShown);
  network->OnRewardedClicked.Add(this, &AdsManager::HandleRewardedClicked);
  network->OnInterstitialShown.Add(this, &AdsManager::HandleInterstitialShown);
  network->OnInterstitialClicked.Add(this, &AdsManager::HandleInterstitialClicked);
  network->OnBannerShown.Add(this, &AdsManager::HandleBannerShown);
  network->OnBannerLoaded.Add(this, &AdsManager::HandleBannerLoaded);
  network->OnBannerClicked.Add(this, &AdsManager::HandleBannerClicked);
}

const Data::Static::AdsParamsStaticData& AdsManager::Params() const {
  return GameManager::instance->GetManager<Data::Static::StaticDataContainer>()->AdsParams;
}

std::vector<BaseAdsManager*> AdsManager::Networks() const {
  // Callers loop over this local copy, so a network added to _managers during a loop cannot
  // invalidate their iterators.
  std::vector<BaseAdsManager*> out;
  for (auto& ref : _managers)
    if (ref) out.push_back(ref.Get());
  return out;
}

bool AdsManager::Initialized() const {
  for (auto* network : Networks())
    if (!network->Initialized()) return false;
  return true;
}

void AdsManager::SetInterstitialDisabled(bool value) {
  if (value == _interstitialDisabled) return;
  _interstitialDisabled = value;
  // Takes down banners already on screen; switching back to false shows nothing by itself.
  if (value) HideBanners();
  OnInterstitialDisabledChanged.Raise();
}

bool AdsManager::CanRequestInterstitial() const {
  if (_interstitialDisabled) return false;
  const auto& params = Params();
  // Sums are taken in 64 bits so that a large designer interval cannot wrap around and allow a show.
  uint64_t now = TimeUtils::EpochNow();
  // Example: a session started at 1000 with a delay of 60 is refused until 1060. If the last
  // interstitial was then shown at 1100 and the interval is 120, the next is allowed from 1220 on.
  if (now < uint64_t(_sessionStartTime) + params.InterstitialStartSessionDelay) return false;
  return now >= uint64_t(_lastInterstitialShowTime) + params.InterstitialInterval;
}

bool AdsManager::CanShowInterstitial() {
  if (!CanRequestInterstitial()) return false;
  for (auto* network : Networks())
    if (network->CanShowInterstitial()) return true;
  return false;
}

bool AdsManager::ShowInterstitial() {
  // The switch and the timing are tested again here, so callers need not ask CanShowInterstitial
  // first.
  if (!CanRequestInterstitial()) return false;
  for (auto* network : Networks()) {
    if (network->CanShowInterstitial()) {
      network->ShowInterstitial();
      return true;
    }
  }
  return false;
}

bool AdsManager::CanShowRewarded() {
  for (auto* network : Networks())
    if (network->CanShowRewarded()) return true;
  return false;
}

bool AdsManager::ShowRewarded() {
  for (auto* network : Networks()) {
    if (network->CanShowRewarded()) {
      network->ShowRewarded();
      return true;
    }
  }
  return false;
}

bool AdsManager::CanShowBanner(BannerPlacementType placementType) {
  if (_interstitialDisabled) return false;
  for (auto* network : Networks())
    if (network->CanShowBanner(placementType)) return true;
  return false;
}

bool AdsManager::ShowBanner(BannerPlacementType placementType) {
  if (_interstitialDisabled) return false;
  for (auto* network : Networks()) {
    if (network->CanShowBanner(placementType)) {
      network->ShowBanner(placementType);
      return true;
    }
  }
  return false;
}

void AdsManager::HideBanners() {
  for (auto* network : Networks()) network->HideBanners();
}

void AdsManager::HandleInitialized() {
  // With two networks, the first one to start passes nothing on; the second one's event finds both
  // ready and is forwarded.
  if (Initialized()) OnInitialized.Raise();
}

void AdsManager::HandleInterstitialShown() {
  OnInterstitialShown.Raise();
  // Written after the event, so subscribers still read the previous show time from
  // LastInterstitialShowTime().
  _lastInterstitialShowTime = TimeUtils::EpochNow();
}

void AdsManager::HandleInterstitialClicked() { OnInterstitialClicked.Raise(); }

void AdsManager::HandleRewardedShown() {
  OnRewardedShown.Raise();
  // With this designer flag set, a rewarded video also restarts the interstitial interval.
  if (Params().ResetInterstitialShowTimeOnRewarded) _lastInterstitialShowTime = TimeUtils::EpochNow();
}

void AdsManager::HandleRewardedClicked() { OnRewardedClicked.Raise(); }
void AdsManager::HandleBannerShown() { OnBannerShown.Raise(); }
void AdsManager::HandleBannerLoaded() { OnBannerLoaded.Raise(); }
void AdsManager::HandleBannerClicked() { OnBannerClicked.Raise(); }

}  // namespace ru::tovrik::core::Managers::Ads

ENGINE_REGISTER_COMPONENT(ru::tovrik::core::Managers::Ads::AdsManager, "AdsManager");
