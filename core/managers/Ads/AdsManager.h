#pragma once
#include <cstdint>
#include <type_traits>
#include <vector>

#include "core/managers/Ads/BannerPlacementType.h"
#include "core/managers/Ads/BaseAdsManager.h"
#include "core/managers/IBaseManager.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/Node.h"
#include "engine/core/Ref.h"

namespace ru::tovrik::core::Data::Static {
class AdsParamsStaticData;
}

namespace ru::tovrik::core::Managers::Ads {

// The single entry point for interstitial, rewarded and banner advertisements. Holds the network managers
// in priority order: a question is answered true when any network answers true, and a show goes to the
// first network that can show. Applies the interstitial timing rules (start-of-run delay, minimum
// interval) and the disabled switch of the ads disabler. This game adds no network, so nothing is ever
// offered here.
class AdsManager : public engine::Behaviour, public IBaseManager {
 public:
  engine::Event<> OnInitialized;
  engine::Event<> OnInterstitialShown;
  engine::Event<> OnInterstitialClicked;
  engine::Event<> OnRewardedShown;
  engine::Event<> OnRewardedClicked;
  engine::Event<> OnBannerShown;
  engine::Event<> OnBannerLoaded;
  engine::Event<> OnBannerClicked;
  engine::Event<> OnInterstitialDisabledChanged;

  // Creation step: records the session start, adds the build's networks, Inits each and subscribes to
  // their events.
  void Awake() override;

  // True when every network is initialised (true without networks).
  bool Initialized() const;

  bool InterstitialDisabled() const { return _interstitialDisabled; }
  // A different value is stored (true also hides all banners) and raises OnInterstitialDisabledChanged.
  void SetInterstitialDisabled(bool value);

  // Adds a network component of type T to this object and appends it to the list. Meant for the set-up;
  // a network added later is Init-ed and subscribed at once.
  template <class T>
  T* AddManager() {
    static_assert(std::is_base_of_v<BaseAdsManager, T>);
    T* manager = node()->AddComponent<T>();
    _managers.emplace_back(manager);
    if (_setUp) Attach(manager);
    return manager;
  }

  // Not disabled, past the start-of-run delay and at least the interval after the last interstitial.
  bool CanRequestInterstitial() const;
  bool CanShowInterstitial();
  // Shows through the first willing network; false (nothing happens) when none can.
  bool ShowInterstitial();
  // Any network can show a rewarded video (no timing rule, not affected by the disabled switch).
  bool CanShowRewarded();
  bool ShowRewarded();
  // False while disabled; otherwise any network can show a banner at that placement.
  bool CanShowBanner(BannerPlacementType placementType);
  bool ShowBanner(BannerPlacementType placementType);
  // Tells every network to hide its banners, whatever the disabled switch.
  void HideBanners();

  uint32_t LastInterstitialShowTime() const { return _lastInterstitialShowTime; }
  uint32_t SessionStartTime() const { return _sessionStartTime; }

 protected:
  // Adds the networks of this build with AddManager; this game adds none.
  virtual void AddConfiguredManagers() {}

 private:
  // Inits a network and subscribes the forwarding handlers to its events.
  void Attach(BaseAdsManager* network);
  const Data::Static::AdsParamsStaticData& Params() const;
  // Live networks in list order (a network component destroyed by accident is skipped).
  std::vector<BaseAdsManager*> Networks() const;

  void HandleInitialized();
  void HandleInterstitialShown();
  void HandleInterstitialClicked();
  void HandleRewardedShown();
  void HandleRewardedClicked();
  void HandleBannerShown();
  void HandleBannerLoaded();
  void HandleBannerClicked();

  bool _setUp = false;
  bool _interstitialDisabled = false;
  uint32_t _lastInterstitialShowTime = 0;
  uint32_t _sessionStartTime = 0;
  std::vector<engine::Ref<BaseAdsManager>> _managers;
};

}  // namespace ru::tovrik::core::Managers::Ads
