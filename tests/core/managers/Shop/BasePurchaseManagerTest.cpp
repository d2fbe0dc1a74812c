/*
 * Checks how BasePurchaseManager turns purchase requests and back-end answers into its three
 * events. The fixture subscribes to them, hands over a catalogue of two products through Init and
 * writes each outcome to a text log, which the tests compare as a whole, order included. Purchases
 * are looked up in that catalogue, and the processing flag must be down again after a success or a
 * failure.
 */
#include "core/managers/Shop/BasePurchaseManager.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/data/ChestStaticData.h"
#include "engine/core/Engine.h"
#include "engine/core/Node.h"

namespace {

using namespace ru::tovrik::core::Managers::Shop;
using ru::tovrik::core::Data::Static::ChestPartItemType;

// The price is in whole dollars: 2 is shown as "2 $".
std::shared_ptr<ChestStaticData> Product(const std::string& ident, int32_t price) {
  auto chest = std::make_shared<ChestStaticData>();
  chest->Ident = ident;
  chest->Price.push_back({ChestPartItemType::Social, "usd", price});
  return chest;
}

// Records every outcome of the back-end as text.
class BasePurchaseManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    purchase = engine::Node::Create("Shop")->AddComponent<BasePurchaseManager>();
    purchase->OnBuyCompleted.Add([this](ChestStaticData* p) { log.push_back("completed " + p->Ident); });
    purchase->OnRestored.Add([this](ChestStaticData* p) { log.push_back("restored " + p->Ident); });
    // The product is null when the ident is not in the catalogue, so it is tested before use.
    purchase->OnBuyFailed.Add([this](ChestStaticData* p, const std::string& reason) {
      log.push_back("failed " + (p ? p->Ident : std::string("<none>")) + " " + reason);
    });
    purchase->Init({noads, coins});
  }

  engine::Engine eng;
  std::shared_ptr<ChestStaticData> noads = Product("noads", 2);
  std::shared_ptr<ChestStaticData> coins = Product("coins", 5);
  BasePurchaseManager* purchase = nullptr;
  std::vector<std::string> log;
};

TEST_F(BasePurchaseManagerTest, BuyingACatalogueProductCompletesAtOnce) {
  purchase->Buy(coins.get());
  // No frame is run, so the outcome is reported inside Buy itself.
  EXPECT_EQ(log, (std::vector<std::string>{"completed coins"}));
  EXPECT_FALSE(purchase->Processing());
}

TEST_F(BasePurchaseManagerTest, ACompletionNobodyAskedForIsARestore) {
  // No Buy came before this, so the completion is announced through OnRestored and not
  // OnBuyCompleted.
  purchase->BuyComlete("noads");
  EXPECT_EQ(log, (std::vector<std::string>{"restored noads"}));
}

TEST_F(BasePurchaseManagerTest, UnknownProductsAndBackEndFailuresFail) {
  auto stranger = Product("not_in_catalogue", 1);
  // The object is valid and has an ident, but the failure still carries no product because the
  // catalogue does not hold it.
  purchase->Buy(stranger.get());
  purchase->Buy(nullptr);
  // Stands for a purchase in progress, so the last check shows that failures clear the flag.
  purchase->SetProcessing(true);
  purchase->BuyFailed("coins", "cancelled by user");
  // The back-end's reason is passed on even when its ident matches no product.
  purchase->BuyFailed("gone", "network");
  EXPECT_EQ(log, (std::vector<std::string>{"failed <none> Product not found", "failed <none> Product not found",
                                           "failed coins cancelled by user", "failed <none> network"}));
  EXPECT_FALSE(purchase->Processing());
}

TEST_F(BasePurchaseManagerTest, PriceIsTheFirstPriceAmountInDollars) {
  EXPECT_EQ(purchase->GetProductStringPrice(noads.get()), "2 $");
  EXPECT_DOUBLE_EQ(purchase->GetProductPrice(coins.get()), 5.0);
  EXPECT_EQ(purchase->GetProductCurrency(coins.get()), "$");
  EXPECT_FALSE(purchase->IsRestoreSupported());
}

}  // namespace
