#pragma once
#include "core/managers/Ads/BannerPlacementType.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"

namespace ru::tovrik::core::Managers::Ads {

// Component base of one advertising network. Every operation has a safe default: no interstitial, no
// banner, a rewarded video reported as possible (the network decides when asked to show). A network
// raises its events on the main thread and sets Initialized once its network has started.
class BaseAdsManager : public engine::Behaviour {
 public:
  engine::Event<> OnInitialized;
  engine::Event<> OnInterstitialShown;
  engine::Event<> OnInterstitialClicked;
  engine::Event<> OnRewardedShown;
  engine::Event<> OnRewardedClicked;
  engine::Event<> OnBannerShown;
  engine::Event<> OnBannerLoaded;
  engine::Event<> OnBannerClicked;

  // Starts the network (called once by the advertising manager).
  virtual void Init() {}
  virtual bool CanShowInterstitial() { return false; }
  virtual void ShowInterstitial() {}
  virtual bool CanShowRewarded() { return true; }
  virtual void ShowRewarded() {}
  virtual bool CanShowBanner(BannerPlacementType placementType) { return false; }
  virtual void ShowBanner(BannerPlacementType placementType) {}
  virtual void HideBanners() {}

  bool Initialized() const { return _initialized; }
  // A value different from the current one marks the network started (it never returns to false) and
  // raises OnInitialized; an equal value does nothing.
  void SetInitialized(bool value);

 private:
  bool _initialized = false;
};

}  // namespace ru::tovrik::core::Managers::Ads
