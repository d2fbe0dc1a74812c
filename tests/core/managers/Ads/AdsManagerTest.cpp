/*
 * Checks how the ads manager picks a network, limits interstitials in time and passes on network
 * events. Fake networks answer from flags and count the requests they get; they report nothing by
 * themselves, so a test raises a network's event to play the part of a finished ad. Time is the
 * fixture's now, moved by hand. Tests set the static parameters first, then create the manager,
 * which starts its networks during creation.
 */
#include "core/managers/Ads/AdsManager.h"

#include <cstdint>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "tests/core/managers/ServicesFixture.h"

namespace {

using namespace ru::tovrik::core::Managers::Ads;

// A network that answers as told and records what it was asked to do.
class TestNetwork : public BaseAdsManager {
 public:
  // All flags start false, so a network refuses each kind of ad until a test makes it willing.
  bool interstitialReady = false;
  bool rewardedReady = false;
  bool bannerReady = false;
  int inits = 0, interstitials = 0, rewardeds = 0, banners = 0, hides = 0;

  void Init() override { ++inits; }
  bool CanShowInterstitial() override { return interstitialReady; }
  void ShowInterstitial() override { ++interstitials; }
  bool CanShowRewarded() override { return rewardedReady; }
  void ShowRewarded() override { ++rewardeds; }
  bool CanShowBanner(BannerPlacementType placementType) override { return bannerReady; }
  void ShowBanner(BannerPlacementType placementType) override { ++banners; }
  void HideBanners() override { ++hides; }
};

// The advertising manager of a build with two networks, in priority order.
class TwoNetworkAdsManager : public AdsManager {
 public:
  TestNetwork* first = nullptr;
  TestNetwork* second = nullptr;

 protected:
  // Runs while the manager is being created, so both pointers are set by the time MakeAds returns.
  // The order of the two calls is the order in which networks are asked.
  void AddConfiguredManagers() override {
    first = AddManager<TestNetwork>();
    second = AddManager<TestNetwork>();
  }
};

class AdsManagerTest : public tovrik_test::ServicesFixture {
 protected:
  // Both spans are in seconds, the unit of the fixture's clock.
  void SetParams(uint32_t startDelay, uint32_t interval, bool resetOnRewarded) {
    statics->AdsParams.InterstitialStartSessionDelay = startDelay;
    statics->AdsParams.InterstitialInterval = interval;
    statics->AdsParams.ResetInterstitialShowTimeOnRewarded = resetOnRewarded;
  }
  TwoNetworkAdsManager* MakeAds() {
    ads = gm->AddManager<TwoNetworkAdsManager>();
    return ads;
  }
  TwoNetworkAdsManager* ads = nullptr;
};

TEST_F(AdsManagerTest, WithoutNetworksNothingIsOfferedAndEverythingIsSafe) {
  SetParams(0, 0, false);
  auto* plain = gm->AddManager<AdsManager>();
  // With no networks there is none left to wait for, so the manager counts as initialised. A
  // request is allowed too, as it depends on the switch and the times; showing also needs a
  // willing network.
  EXPECT_TRUE(plain->Initialized());
  EXPECT_TRUE(plain->CanRequestInterstitial());
  EXPECT_FALSE(plain->CanShowInterstitial());
  EXPECT_FALSE(plain->CanShowRewarded());
  EXPECT_FALSE(plain->CanShowBanner(BannerPlacementType::Bottom));
  EXPECT_FALSE(plain->ShowInterstitial());
  EXPECT_FALSE(plain->ShowRewarded());
  EXPECT_FALSE(plain->ShowBanner(BannerPlacementType::Bottom));
  plain->HideBanners();
}

TEST_F(AdsManagerTest, NetworksAreInitialisedAtCreationAndReadyOnlyWhenAllAre) {
  SetParams(0, 0, false);
  MakeAds();
  EXPECT_EQ(ads->first->inits, 1);
  EXPECT_EQ(ads->second->inits, 1);
  int raised = 0;
  ads->OnInitialized.Add([&] { ++raised; });
  EXPECT_FALSE(ads->Initialized());
  // One ready network out of two raises nothing; the event comes once, when the last one reports.
  ads->second->SetInitialized(true);
  EXPECT_EQ(raised, 0);
  ads->first->SetInitialized(true);
  EXPECT_EQ(raised, 1);
  EXPECT_TRUE(ads->Initialized());
  ads->first->SetInitialized(true);  // equal value: nothing
  EXPECT_EQ(raised, 1);
}

TEST_F(AdsManagerTest, ANetworkAddedAfterSetUpIsStartedAndHeardFromAtOnce) {
  SetParams(0, 0, false);
  auto* plain = gm->AddManager<AdsManager>();
  auto* late = plain->AddManager<TestNetwork>();
  EXPECT_EQ(late->inits, 1);
  // The manager was ready with an empty list. The new network has not reported yet, so the manager
  // is no longer ready.
  EXPECT_FALSE(plain->Initialized());
  int shown = 0;
  plain->OnRewardedShown.Add([&] { ++shown; });
  late->OnRewardedShown.Raise();
  EXPECT_EQ(shown, 1);
}

TEST_F(AdsManagerTest, OnlyTheFirstWillingNetworkShows) {
  SetParams(0, 0, false);
  MakeAds();
  ads->second->interstitialReady = ads->second->rewardedReady = ads->second->bannerReady = true;
  EXPECT_TRUE(ads->ShowInterstitial());
  EXPECT_TRUE(ads->ShowRewarded());
  EXPECT_TRUE(ads->ShowBanner(BannerPlacementType::Bottom));
  EXPECT_EQ(ads->first->interstitials + ads->first->rewardeds + ads->first->banners, 0);
  EXPECT_EQ(ads->second->interstitials, 1);
  EXPECT_EQ(ads->second->rewardeds, 1);
  EXPECT_EQ(ads->second->banners, 1);

  // The second network has just shown ads, yet the first takes over as soon as it is willing: list
  // order decides, not the last one used.
  ads->first->interstitialReady = ads->first->rewardedReady = true;
  EXPECT_TRUE(ads->ShowInterstitial());
  EXPECT_TRUE(ads->ShowRewarded());
  EXPECT_EQ(ads->first->interstitials, 1);
  EXPECT_EQ(ads->first->rewardeds, 1);
  EXPECT_EQ(ads->second->interstitials, 1);
  EXPECT_EQ(ads->second->rewardeds, 1);
}

TEST_F(AdsManagerTest, StartOfRunDelayGatesTheFirstInterstitial) {
  SetParams(60, 30, false);
  MakeAds();
  ads->first->interstitialReady = true;
  // The delay is inclusive: 59 of 60 seconds refuses and the 60th allows. A refused show must not
  // reach the network either.
  now += 59;
  EXPECT_FALSE(ads->CanShowInterstitial());
  EXPECT_FALSE(ads->ShowInterstitial());
  EXPECT_EQ(ads->first->interstitials, 0);
  now += 1;
  EXPECT_TRUE(ads->CanShowInterstitial());  // the last show time starts at 0: only the delay counts
}

TEST_F(AdsManagerTest, IntervalCountsFromTheReportedShowNotFromTheRequest) {
  SetParams(0, 30, false);
  MakeAds();
  ads->first->interstitialReady = true;
  ASSERT_TRUE(ads->ShowInterstitial());
  EXPECT_TRUE(ads->CanShowInterstitial());  // requested, not yet reported shown
  now += 5;
  int shown = 0;
  ads->OnInterstitialShown.Add([&] { ++shown; });
  // The report sets the last show time and is passed on to the manager's own listeners.
  ads->first->OnInterstitialShown.Raise();
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(ads->LastInterstitialShowTime(), uint32_t(now));
  // 29 seconds after the report is 34 after the request, so counting from the request would
  // wrongly allow a show here.
  now += 29;
  EXPECT_FALSE(ads->CanShowInterstitial());
  now += 1;
  EXPECT_TRUE(ads->CanShowInterstitial());
}

TEST_F(AdsManagerTest, AWatchedRewardedVideoRestartsTheIntervalOnlyWhenConfigured) {
  for (bool reset : {true, false}) {
    SCOPED_TRACE(reset);
    // The framework has already run SetUp for this test and will run TearDown after it, so each
    // round closes the current fixture first and opens a new one. That keeps the calls paired and
    // gives both settings a fresh manager.
    TearDown();
    SetUp();
    SetParams(0, 30, reset);
    MakeAds();
    ads->first->interstitialReady = true;
    int rewarded = 0;
    ads->OnRewardedShown.Add([&] { ++rewarded; });
    // The reward comes from the second network while the first offers the interstitial: the
    // interval is shared by the networks.
    ads->second->OnRewardedShown.Raise();
    EXPECT_EQ(rewarded, 1);
    now += 29;
    // With the reset, 29 of 30 seconds have passed and the show waits. Without it, the last show
    // time is still 0 and nothing holds the show back.
    EXPECT_EQ(ads->CanShowInterstitial(), !reset);
    now += 1;
    EXPECT_TRUE(ads->CanShowInterstitial());
  }
}

TEST_F(AdsManagerTest, AHugeIntervalNeverWrapsAroundIntoAllowingAShow) {
  // Adding this interval to the show time in 32 bits would wrap to one second before the show, a
  // moment already past, and the limit would vanish.
  SetParams(0, std::numeric_limits<uint32_t>::max(), false);
  MakeAds();
  ads->first->interstitialReady = true;
  ads->first->OnInterstitialShown.Raise();
  now += 3600;
  EXPECT_FALSE(ads->CanShowInterstitial());
}

TEST_F(AdsManagerTest, DisablingHidesBannersAtOnceAndBlocksInterstitialsAndBannersButNotRewarded) {
  SetParams(0, 0, false);
  MakeAds();
  // The network is willing to show all three kinds, so the refusals below can come only from the
  // switch.
  ads->first->interstitialReady = ads->first->bannerReady = ads->first->rewardedReady = true;
  int changes = 0;
  ads->OnInterstitialDisabledChanged.Add([&] { ++changes; });

  ads->SetInterstitialDisabled(true);
  EXPECT_EQ(changes, 1);
  // Both networks are told to hide, although neither was asked for a banner before.
  EXPECT_EQ(ads->first->hides, 1);
  EXPECT_EQ(ads->second->hides, 1);
  EXPECT_FALSE(ads->CanRequestInterstitial());
  EXPECT_FALSE(ads->CanShowInterstitial());
  EXPECT_FALSE(ads->ShowBanner(BannerPlacementType::Bottom));
  EXPECT_TRUE(ads->CanShowRewarded());

  ads->SetInterstitialDisabled(true);  // equal value: nothing
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(ads->first->hides, 1);

  ads->SetInterstitialDisabled(false);  // turning off shows no banner by itself
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(ads->first->banners, 0);
  // Banners are allowed again, but a caller has to ask for one.
  EXPECT_TRUE(ads->CanShowBanner(BannerPlacementType::Bottom));
}

TEST_F(AdsManagerTest, NetworkEventsAreForwardedUnderTheSameName) {
  SetParams(0, 0, false);
  MakeAds();
  std::vector<std::string> seen;
  ads->OnInterstitialClicked.Add([&] { seen.push_back("InterstitialClicked"); });
  ads->OnRewardedClicked.Add([&] { seen.push_back("RewardedClicked"); });
  ads->OnBannerShown.Add([&] { seen.push_back("BannerShown"); });
  ads->OnBannerLoaded.Add([&] { seen.push_back("BannerLoaded"); });
  ads->OnBannerClicked.Add([&] { seen.push_back("BannerClicked"); });
  // Each event is raised once, from alternating networks. The ordered list would expose a missing,
  // doubled or crossed connection.
  ads->second->OnInterstitialClicked.Raise();
  ads->first->OnRewardedClicked.Raise();
  ads->second->OnBannerShown.Raise();
  ads->first->OnBannerLoaded.Raise();
  ads->second->OnBannerClicked.Raise();
  EXPECT_EQ(seen, (std::vector<std::string>{"InterstitialClicked", "RewardedClicked", "BannerShown", "BannerLoaded",
                                            "BannerClicked"}));
}

}  // namespace
