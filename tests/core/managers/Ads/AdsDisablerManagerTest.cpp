/*
 * Checks that owning the "ads_disabler" resource drives the ads manager's interstitial switch. The
 * tests grant, buy or take away the resource before or after the disabler starts, then read the
 * switch, the hide count of a fake banner network and the number of change events.
 */
#include "core/managers/Ads/AdsDisablerManager.h"

#include <gtest/gtest.h>

#include "core/managers/Ads/AdsManager.h"
#include "core/managers/Shop/ShopManager.h"
#include "tests/core/managers/ServicesFixture.h"
#include "tests/core/managers/Shop/ShopCatalogue.h"

namespace {

using namespace ru::tovrik::core::Managers;
using tovrik_test::ChestPartItemType;

// A network with a banner on screen.
class BannerNetwork : public Ads::BaseAdsManager {
 public:
  int hides = 0;
  bool CanShowBanner(Ads::BannerPlacementType) override { return true; }
  void HideBanners() override { ++hides; }
};

class BannerAdsManager : public Ads::AdsManager {
 public:
  BannerNetwork* network = nullptr;

 protected:
  void AddConfiguredManagers() override { network = AddManager<BannerNetwork>(); }
};

class AdsDisablerManagerTest : public tovrik_test::ServicesFixture {
 protected:
  void SetUp() override {
    ServicesFixture::SetUp();
    catalogue.FillInto(*statics);
    ads = gm->AddManager<BannerAdsManager>();
    RegisterUpToServer();
    shop = gm->AddManager<Shop::ShopManager>();
    ads->OnInterstitialDisabledChanged.Add([this] { ++changes; });
  }
  // Kept out of SetUp so that a test can change ownership before the disabler exists. The frame
  // lets it start.
  void StartDisabler() {
    disabler = gm->AddManager<Ads::AdsDisablerManager>();
    eng->RunFrames(1);
  }
  // Changes the user's data directly, without the shop; a negative delta takes the resource away.
  void Grant(int32_t delta) { dynamic->God().AddItemAmount(ChestPartItemType::Resource, "ads_disabler", delta); }

  tovrik_test::ShopCatalogue catalogue;
  BannerAdsManager* ads = nullptr;
  Shop::ShopManager* shop = nullptr;
  Ads::AdsDisablerManager* disabler = nullptr;
  int changes = 0;
};

TEST_F(AdsDisablerManagerTest, AnOwnerAtStartHasAdsOffFromTheFirstFrame) {
  Grant(1);
  StartDisabler();
  EXPECT_TRUE(ads->InterstitialDisabled());
  EXPECT_FALSE(ads->CanShowBanner(Ads::BannerPlacementType::Bottom));
  EXPECT_EQ(changes, 1);
}

TEST_F(AdsDisablerManagerTest, BuyingTheDisablerTurnsAdsOffInsideThePurchaseCall) {
  StartDisabler();
  ASSERT_FALSE(ads->InterstitialDisabled());
  // Banners must be allowed before the purchase, or the later checks would prove nothing about its
  // effect.
  ASSERT_TRUE(ads->ShowBanner(Ads::BannerPlacementType::Bottom));
  disabler->BuyAdsDisabler();
  EXPECT_TRUE(ads->InterstitialDisabled());  // no frame has run since the purchase
  EXPECT_EQ(ads->network->hides, 1);
  EXPECT_EQ(changes, 1);
}

TEST_F(AdsDisablerManagerTest, OnlyOwnershipOfTheDisablerMovesTheSwitch) {
  StartDisabler();
  // Both changes raise the user's general change event, so the disabler must compare ownership
  // before it touches the switch.
  dynamic->God().AddItemAmount(ChestPartItemType::Resource, "coins", 5);
  dynamic->God().SetName("Player");
  EXPECT_EQ(changes, 0);
  Grant(1);
  EXPECT_TRUE(ads->InterstitialDisabled());
  // The amount goes from 1 to 2, but ownership stays the same, so no event follows. Taking 2 then
  // leaves 0 and ends it.
  Grant(1);
  EXPECT_EQ(changes, 1);
  Grant(-2);  // losing it turns ads on again
  EXPECT_FALSE(ads->InterstitialDisabled());
  EXPECT_EQ(changes, 2);
}

}  // namespace
