/*
 * Drives the shop from a purchase request to its outcome: the chest granted, the money left over,
 * the notice on screen and the input block. The fixture fills the static data with a small
 * catalogue, registers the managers the shop builds on and then adds the shop itself. Tests buy
 * through the shop or report an outcome directly on its purchase back end. They read the result
 * back from the player's items and the open windows.
 */
#include "core/managers/Shop/ShopManager.h"

#include <string>

#include <gtest/gtest.h>

#include "core/managers/ChestsManager.h"
#include "core/managers/LocalizationManager.h"
#include "core/ui/BlockWindow.h"
#include "core/ui/UiManager.h"
#include "core/ui/WarningWindow.h"
#include "tests/core/managers/ServicesFixture.h"
#include "tests/core/managers/Shop/ShopCatalogue.h"

namespace {

using namespace ru::tovrik::core::Managers;
using tovrik_test::ChestPartItemType;

// A second purchase manager type (the registry takes one per type) that builds its catalogue on first use.
class ShopWithLateCatalogue : public Shop::ShopManager {};

class ShopManagerTest : public tovrik_test::ServicesFixture {
 protected:
  void SetUp() override {
    ServicesFixture::SetUp();
    // The statics are filled before the shop is added, because its products come from them. Chests
    // pushed later need a manager that has not built its catalogue yet.
    catalogue.FillInto(*statics);
    RegisterUpToServer();
    shop = gm->AddManager<Shop::ShopManager>();
    eng->RunFrames(1);
  }
  std::string Text(const std::string& key) {
    return gm->GetManager<TovrikCore::Scripts::ru::tovrik::core::Managers::LocalizationManager>()->GetTranslation(key);
  }
  int32_t Held(const std::string& ident) { return dynamic->God().GetItemAmount(ChestPartItemType::Resource, ident); }
  // The text of the warning window on screen ("" when none is open).
  std::string Warning() {
    auto* window = gm->GetManager<ru::tovrik::core::UI::UiManager>()->GetWindow<ru::tovrik::core::UI::Windows::WarningWindow>();
    return window ? window->DescriptionText() : std::string();
  }
  bool Blocked() {
    return gm->GetManager<ru::tovrik::core::UI::UiManager>()->HasWindow<ru::tovrik::core::UI::Windows::BlockWindow>();
  }
  // A purchase credits its price here as the Social item "usd" and opening the chest spends it, so
  // a rest after a purchase shows that the chest was not opened.
  int32_t Money() { return dynamic->God().GetItemAmount(ChestPartItemType::Social, "usd"); }

  tovrik_test::ShopCatalogue catalogue;
  Shop::ShopManager* shop = nullptr;
};

TEST_F(ShopManagerTest, TheCatalogueHoldsOnlyChestsPricedInMoneyInContainerOrder) {
  auto& products = shop->Purchase()->Products();
  // ASSERT stops the test on a wrong size, so products[1] below is not read past the end.
  ASSERT_EQ(products.size(), 2u);
  EXPECT_EQ(products[0], catalogue.noAds);
  EXPECT_EQ(products[1], catalogue.gems);
  EXPECT_EQ(shop->GetProductStringPrice(catalogue.noAds.get()), "2 $");
}

TEST_F(ShopManagerTest, ACompletedPurchaseGrantsTheChestSpendsTheCreditAndSaysSuccess) {
  int completed = 0;
  shop->OnBuyCompleted().Add([&](tovrik_test::ChestStaticData*) { ++completed; });
  // The purchase completes inside this call: no frame runs before the checks.
  shop->Buy(catalogue.noAds.get());
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(Held("ads_disabler"), 1);
  EXPECT_EQ(Money(), 0);  // the credited price was spent on the chest again
  EXPECT_TRUE(gm->GetManager<ChestsManager>()->GetChestWasOpen(*catalogue.noAds));
  EXPECT_FALSE(Blocked());
  EXPECT_EQ(Warning(), Text("TovrikCore/Purchases/Completed"));
  // The literal pins the translated text; the lookup above would also match itself if the key had
  // no translation.
  EXPECT_EQ(Warning(), "Success!");
}

TEST_F(ShopManagerTest, ARestoreGrantsOnlyChestsNeverOpenedAndSaysRestored) {
  shop->Purchase()->BuyComlete("com.tovrik.gems");  // nobody asked: a restored purchase
  EXPECT_EQ(Held("gem"), 1);
  EXPECT_EQ(Warning(), "Purchases restored!");
  shop->Purchase()->BuyComlete("com.tovrik.gems");  // opened before: nothing more
  EXPECT_EQ(Held("gem"), 1);
  EXPECT_EQ(Money(), 0);
}

TEST_F(ShopManagerTest, AChestNotSoldForMoneyFailsWithProductNotFound) {
  std::string reason;
  // No product matches the chest, so listeners get a null pointer with the reason and must test it
  // before use.
  shop->OnBuyFailed().Add([&](tovrik_test::ChestStaticData* p, const std::string& r) {
    EXPECT_EQ(p, nullptr);
    reason = r;
  });
  shop->Buy(catalogue.coinChest.get());
  EXPECT_EQ(reason, "Product not found");
  EXPECT_EQ(Held("gem"), 0);
  EXPECT_FALSE(Blocked());
  std::string expected = "Something went wrong...\nTry again.";
#ifdef TOVRIK_DEV_BUILD
  // Development builds append the raw reason after a space, so the text ends in "Try again.
  // Product not found".
  expected += " Product not found";
#endif
  EXPECT_EQ(Warning(), expected);
}

TEST_F(ShopManagerTest, ASecondOutcomeWhileTheNoticeIsOpenReplacesItsText) {
  shop->Buy(catalogue.noAds.get());
  shop->Buy(catalogue.coinChest.get());
  // The first purchase opened the notice and the second reuses it, so there is one window, not
  // two.
  EXPECT_EQ(gm->GetManager<ru::tovrik::core::UI::UiManager>()->windows().size(), 1u);
  // rfind from position 0 can match only at the start, so this is a prefix test and holds with or
  // without the development suffix.
  EXPECT_EQ(Warning().rfind("Something went wrong...", 0), 0u);
}

TEST_F(ShopManagerTest, AProductThatYieldsNothingKeepsTheMaintenanceNoticeAndTheMoney) {
  // Its only reward is a nested chest with nothing inside: nothing can be drawn.
  auto hollow = std::make_shared<tovrik_test::ChestStaticData>();
  hollow->Ident = "hollow";
  auto broken = tovrik_test::MakeChest("com.tovrik.broken", ChestPartItemType::Social, "usd", 3, {});
  tovrik_test::ChestPartItem nested;
  nested.Type = ChestPartItemType::Chest;
  nested.Ident = "hollow";
  nested.WeightFormula = "1";
  broken->Items.push_back(nested);
  statics->ChestsStatic.push_back(hollow);
  statics->ChestsStatic.push_back(broken);
  // Added once both chests are in the statics, so its own catalogue contains the broken one.
  auto* fresh = gm->AddManager<ShopWithLateCatalogue>();
  fresh->Buy(broken.get());
  EXPECT_EQ(Money(), 3);  // credited, not spent
  EXPECT_EQ(Warning(), Text("TovrikCore.Chests.Maintenance"));
  EXPECT_FALSE(Blocked());
}

TEST_F(ShopManagerTest, ABackEndFailureLiftsTheInputBlock) {
  shop->Purchase()->OnBuyCompleted.Clear();  // hold the purchase open: no completion arrives
  shop->Buy(catalogue.gems.get());
  EXPECT_TRUE(Blocked());
  // Only the completion event was cleared, so this failure still reaches the shop, which has to
  // lift the block on this path too.
  shop->Purchase()->BuyFailed("com.tovrik.gems", "cancelled");
  EXPECT_FALSE(Blocked());
  EXPECT_EQ(Held("gem"), 0);
}

}  // namespace
