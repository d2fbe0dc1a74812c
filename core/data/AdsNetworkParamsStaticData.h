#pragma once
#include <string>

namespace ru::tovrik::core::Data::Static {

// Identifiers of the outside advertising networks, one record a network. The designer fills them in the
// static data; no network manager of this game reads them (AdsManager has none in its list).

struct ApplovinParamsStaticData {
  std::string SdkKey;

  template <class V>
  void Visit(V& v) {
    v("SdkKey", SdkKey);
  }
};

struct MaxApplovinParamsStaticData {
  std::string SdkKey;
  std::string AndroidInterstitialAdUnitId;
  std::string AndroidRewardedAdUnitId;
  std::string AndroidBannerAdUnitId;
  std::string IosInterstitialAdUnitId;
  std::string IosRewardedAdUnitId;
  std::string IosBannerAdUnitId;

  // The ad units of this platform (the Android ones: this build is never an iOS build).
  const std::string& InterstitialAdUnitId() const { return AndroidInterstitialAdUnitId; }
  const std::string& RewardedAdUnitId() const { return AndroidRewardedAdUnitId; }
  const std::string& BannerAdUnitId() const { return AndroidBannerAdUnitId; }

  template <class V>
  void Visit(V& v) {
    v("SdkKey", SdkKey);
    v("AndroidInterstitialAdUnitId", AndroidInterstitialAdUnitId);
    v("AndroidRewardedAdUnitId", AndroidRewardedAdUnitId);
    v("AndroidBannerAdUnitId", AndroidBannerAdUnitId);
    v("IosInterstitialAdUnitId", IosInterstitialAdUnitId);
    v("IosRewardedAdUnitId", IosRewardedAdUnitId);
    v("IosBannerAdUnitId", IosBannerAdUnitId);
  }
};

struct AppodealParamsStaticData {
  std::string IosAppkey;
  std::string AndroidAppKey;
  std::string IosAdMobAppId;

  template <class V>
  void Visit(V& v) {
    v("IosAppkey", IosAppkey);
    v("AndroidAppKey", AndroidAppKey);
    v("IosAdMobAppId", IosAdMobAppId);
  }
};

struct HMSParamsStaticData {
  std::string InterstitialAdId;
  std::string RewardedAdId;
  std::string BannerAdId;

  template <class V>
  void Visit(V& v) {
    v("InterstitialAdId", InterstitialAdId);
    v("RewardedAdId", RewardedAdId);
    v("BannerAdId", BannerAdId);
  }
};

// A network identified by one application key a platform.
struct AppKeyParamsStaticData {
  std::string IosAppkey;
  std::string AndroidAppKey;

  template <class V>
  void Visit(V& v) {
    v("IosAppkey", IosAppkey);
    v("AndroidAppKey", AndroidAppKey);
  }
};

}  // namespace ru::tovrik::core::Data::Static
