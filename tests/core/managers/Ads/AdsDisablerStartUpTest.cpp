// The ads disabler and the purchase manager in the framework's start-up, buying the shipped disabler chest.
#include <gtest/gtest.h>

#include "core/data/DynamicDataContainer.h"
#include "core/data/StaticDataContainer.h"
#include "core/managers/Ads/AdsDisablerManager.h"
#include "core/managers/Ads/AdsManager.h"
#include "core/managers/GameManager.h"
#include "core/managers/Shop/ShopManager.h"
#include "tests/support/FrameworkTest.h"

namespace {

using namespace ru::tovrik::core;
using Data::Static::ChestPartItemType;

using AdsDisablerStartUpTest = tests::FrameworkTest;

TEST_F(AdsDisablerStartUpTest, BuyingTheShippedDisablerChestTurnsAdsOffAndLeavesNoMoney) {
  auto* gm = GameManager::instance;
  auto* ads = gm->GetManager<Managers::Ads::AdsManager>();
  auto& user = gm->GetManager<Data::Dynamic::DynamicDataContainer>()->God();
  const auto& params = gm->GetManager<Data::Static::StaticDataContainer>()->AdsParams;
  // Stops the test here if the shipped data lacks the chest or the resource, since both are
  // dereferenced below.
  ASSERT_TRUE(params.AdsDisablerChest && params.AdsDisablerResource);
  ASSERT_FALSE(ads->InterstitialDisabled());

  gm->GetManager<Managers::Ads::AdsDisablerManager>()->BuyAdsDisabler();

  // Read right after the purchase call, with no frame or waiting in between.
  EXPECT_TRUE(ads->InterstitialDisabled());
  EXPECT_EQ(user.GetItemAmount(ChestPartItemType::Resource, params.AdsDisablerResource->Ident), 1);
  // The price items come from the chest itself, so the check holds for whatever currency the data
  // names. None of it may be left after the purchase.
  for (auto& price : params.AdsDisablerChest->Price) EXPECT_EQ(user.GetItemAmount(price.Type, price.Ident), 0);
  EXPECT_EQ(gm->GetManager<Managers::Shop::ShopManager>()->LastWarningText(), "Success!");
}

TEST_F(AdsDisablerStartUpTest, TheDisablerSurvivesARestart) {
  auto* gm = GameManager::instance;
  gm->GetManager<Managers::Ads::AdsDisablerManager>()->BuyAdsDisabler();
  // The purchase is saved with a delay. Restarting sooner could start the new run from data
  // written before it.
  Seconds(0.5);  // the delayed flush
  RestartEngine();
  // The instance is fetched anew because gm and its managers belong to the run before the restart.
  EXPECT_TRUE(GameManager::instance->GetManager<Managers::Ads::AdsManager>()->InterstitialDisabled());
}

}  // namespace
