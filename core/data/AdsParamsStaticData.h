/*
 * Holds the interstitial timing settings and the records tied to the ads disabler, and passes each
 * field with its string key to a visitor, so one list of keys serves different visitor types.
 */
#pragma once
#include <cstdint>
#include <memory>

#include "core/data/ChestStaticData.h"
#include "core/data/ResourceStaticData.h"

namespace ru::tovrik::core::Data::Static {

// Interstitial timing and the ads disabler.
struct AdsParamsStaticData {
  bool IsTest = false;
  uint32_t InterstitialInterval = 0;           // seconds
  uint32_t InterstitialStartSessionDelay = 0;  // seconds
  bool ResetInterstitialShowTimeOnRewarded = false;
  // Both pointers start null, so code that uses the disabler must test them first.
  std::shared_ptr<ResourceStaticData> AdsDisablerResource;
  std::shared_ptr<ChestStaticData> AdsDisablerChest;

  template <class V>
  void Visit(V& v) {
    v("IsTest", IsTest);
    v("InterstitialInterval", InterstitialInterval);
    v("InterstitialStartSessionDelay", InterstitialStartSessionDelay);
    v("ResetInterstitialShowTimeOnRewarded", ResetInterstitialShowTimeOnRewarded);
    v("AdsDisablerResource", AdsDisablerResource);
    v("AdsDisablerChest", AdsDisablerChest);
  }
};

}  // namespace ru::tovrik::core::Data::Static
