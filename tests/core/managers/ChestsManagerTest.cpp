/*
 * Checks how chests turn into items: which parts are guaranteed, how weight formulas share the
 * random draw, and how amounts, nested chests, prices and waiting periods are handled. ExpandChest
 * only draws and advances the draw counters, while AddChestToUser also checks and takes the price,
 * grants the content and counts the opening. Most tests use a bare root with data containers and
 * the chests manager; the last ones run under the framework's start-up, where windows and sound
 * can be observed.
 */
#include "core/managers/ChestsManager.h"

#include <map>

#include <gtest/gtest.h>

#include "core/data/DynamicDataContainer.h"
#include "core/data/StaticDataContainer.h"
#include "core/data/TimeUtils.h"
#include "core/data/TextLookup.h"
#include "core/managers/GameManager.h"
#include "core/ui/UiManager.h"
#include "core/ui/WarningWindow.h"
#include "engine/core/Node.h"
#include "engine/core/Random.h"
#include "packages/audio/AudioSystem.h"
#include "packages/audio/RecordingAudioBackend.h"
#include "tests/support/FrameworkTest.h"

namespace {

using namespace ru::tovrik::core;
using Data::Static::ChestPartItem;
using Data::Static::ChestPartItemType;
using Data::Static::ChestStaticData;

// The text "0" as formula marks a guaranteed part; other formulas put it into the random draw. The
// upper bound is exclusive, but equal bounds give that very amount, so the default of 1 to 1
// yields 1.
ChestPartItem Part(ChestPartItemType type, const std::string& ident, const std::string& formula, int min = 1,
                   int max = 1) {
  ChestPartItem item;
  item.Type = type;
  item.Ident = ident;
  item.WeightFormula = formula;
  item.MinAmount = min;
  item.MaxAmount = max;
  return item;
}
ChestPartItem Res(const std::string& ident, const std::string& formula, int min = 1, int max = 1) {
  return Part(ChestPartItemType::Resource, ident, formula, min, max);
}

class ChestsManagerTest : public tests::EngineTest {
 protected:
  // The fixture keeps shared pointers to both containers, so tests can fill the static data and
  // read the counters after the manager exists. The fixed seed makes the statistical tests draw
  // the same items on each run.
  void SetUp() override {
    EngineTest::SetUp();
    root = engine::Node::Create("Root")->AddComponent<GameManager>();
    data = std::make_shared<Data::Static::StaticDataContainer>();
    root->AddManager(std::static_pointer_cast<IBaseManager>(data));
    dynamicData = std::make_shared<Data::Dynamic::DynamicDataContainer>();
    root->AddManager(std::static_pointer_cast<IBaseManager>(dynamicData));
    chests = root->AddManager<Managers::ChestsManager>();
    Utils::TimeUtils::SetClock([this] { return now; });
    engine::Random::InitState(7);
  }
  void TearDown() override {
    // The clock function holds a pointer to this fixture, so it must be removed before the fixture
    // is destroyed.
    Utils::TimeUtils::SetClock(nullptr);
    EngineTest::TearDown();
  }
  // The container holds a pointer to the chest, so the returned reference stays valid when further
  // chests are added. Tests may still edit the chest through it, for example to set a price.
  ChestStaticData& Chest(const std::string& ident, std::vector<ChestPartItem> items) {
    auto chest = std::make_shared<ChestStaticData>();
    chest->Ident = ident;
    chest->Items = std::move(items);
    data->ChestsStatic.push_back(chest);
    return *chest;
  }
  Data::Dynamic::User::UserData& User() { return dynamicData->God(); }
  // How often each ident appears over n expansions.
  std::map<std::string, int> Draws(ChestStaticData& chest, int n) {
    // This adds up amounts, which equals the number of draws only while the parts use the default
    // range of 1 to 1.
    std::map<std::string, int> seen;
    for (int i = 0; i < n; ++i)
      for (auto& item : chests->ExpandChest(chest, User())) seen[item.Ident] += item.Amount;
    return seen;
  }

  double now = 1700000000.0;
  GameManager* root = nullptr;
  std::shared_ptr<Data::Static::StaticDataContainer> data;
  std::shared_ptr<Data::Dynamic::DynamicDataContainer> dynamicData;
  Managers::ChestsManager* chests = nullptr;
};

TEST_F(ChestsManagerTest, AmountRangesExcludeTheUpperBound) {
  auto& chest = Chest("Box", {Res("A", "0", 1, 3), Res("B", "0", 2, 2)});
  std::map<int, int> amounts;
  for (int i = 0; i < 300; ++i) {
    auto result = chests->ExpandChest(chest, User());
    ASSERT_EQ(result.size(), 2u);
    amounts[result[0].Amount]++;
    EXPECT_EQ(result[1].Amount, 2);
  }
  // The size must be checked before the lines below: reading a missing key with [] would add it. A
  // range of 1 to 3 gives 1 or 2, not 3.
  EXPECT_EQ(amounts.size(), 2u);
  EXPECT_GT(amounts[1], 0);
  EXPECT_GT(amounts[2], 0);
}

TEST_F(ChestsManagerTest, ZeroTotalDrawsTheFirstRandomItemAfterTheGuaranteedOnes) {
  // "TRIES * 0" also comes to 0, but it is not the plain text "0", so its item stays in the random
  // draw with no weight. With nothing to share, the first random item wins. Guaranteed items lead
  // the result even when listed later.
  auto& chest = Chest("Box", {Res("Random1", "TRIES * 0"), Res("Sure", "0"), Res("Random2", "GOODS * 0")});
  for (int i = 0; i < 20; ++i) {
    auto result = chests->ExpandChest(chest, User());
    ASSERT_EQ(result.size(), 2u);
    EXPECT_EQ(result[0].Ident, "Sure");
    EXPECT_EQ(result[1].Ident, "Random1");
  }
  // A new part with an empty formula finds the same counter, so the count does not hang on the
  // part object or its formula.
  Data::Static::ChestPartItem random1 = Res("Random1", "");
  EXPECT_EQ(dynamicData->Chests.GetChestPartCounts(chest, random1), 20);
}

TEST_F(ChestsManagerTest, AFormulaReachingOneForcesItsItem) {
  // Weight 1 from the fourth opening on (TRIES counts the openings before this one).
  auto& chest = Chest("Box", {Res("Common", "1"), Res("Rare", "TRIES >= 3 ? 1 : 0")});
  // These openings see TRIES as 0, 1 and 2, so Rare has no weight yet.
  for (int opening = 0; opening < 3; ++opening) ASSERT_TRUE(chests->AddChestToUser(chest, User()));
  int commonBefore = User().GetResourceAmount("Common");
  EXPECT_EQ(commonBefore + User().GetResourceAmount("Rare"), 3);
  // From here both weights are 1, which a plain share would split about evenly, yet Rare must come
  // nine times in a row. Plain numbers do not force: weights of 3 and 1 share the draws in
  // WeightsShareTheDraw.
  for (int opening = 3; opening < 12; ++opening) {
    auto result = chests->AddChestToUser(chest, User());
    ASSERT_TRUE(result);
    ASSERT_EQ(result->size(), 1u);
    EXPECT_EQ((*result)[0].Ident, "Rare");
  }
  EXPECT_EQ(User().GetResourceAmount("Common"), commonBefore);
  EXPECT_EQ(dynamicData->Chests.GetChestTries(chest), 12);
}

TEST_F(ChestsManagerTest, GoodsCountsDrawsOfThatItem) {
  // Drawn until drawn twice, then never again.
  auto& chest = Chest("Box", {Res("Filler", "0.001"), Res("Limited", "GOODS < 2 ? 1000 : 0")});
  // At GOODS 0 and 1 the weight of 1000 beats 0.001; at 2 it falls to 0 and Filler gets the other
  // 38. Expanding alone moves the counter, without opening the chest.
  auto seen = Draws(chest, 40);
  EXPECT_EQ(seen["Limited"], 2);
  EXPECT_EQ(seen["Filler"], 38);
}

TEST_F(ChestsManagerTest, WeightsShareTheDraw) {
  // The negative weight comes first: it must neither draw nor shift the draw of the items after it.
  auto& chest = Chest("Box", {Res("Never", "-5"), Res("A", "3"), Res("B", "1")});
  auto seen = Draws(chest, 2000);
  EXPECT_EQ(seen["Never"], 0);
  // A has 3 of a total of 4, so about 1500 of 2000 draws, give or take 100. Adding the -5 into the
  // total would make it -1.
  EXPECT_NEAR(seen["A"] / 2000.0, 0.75, 0.05);
  EXPECT_EQ(seen["A"] + seen["B"], 2000);
}

// A weight that evaluates to no number is reported once per chest and item, with a reason, and never draws.
TEST_F(ChestsManagerTest, AWeightThatIsNoNumberIsReportedOncePerChestWithItsReason) {
  for (const char* formula : {"sqrt(-1)", "0/0"}) {
    SCOPED_TRACE(formula);
    // A new capture for each formula starts the message counts at zero.
    log = std::make_unique<tests::LogCapture>();
    // The formula is part of the ident because reports are limited to one per chest and item; each
    // round needs a chest of its own.
    auto& chest = Chest(std::string("Box ") + formula, {Res("Bad", formula), Res("Good", "1")});
    auto seen = Draws(chest, 20);
    EXPECT_EQ(seen["Bad"], 0);
    EXPECT_EQ(log->Count("the weight of Bad"), 1);
    // This pattern would match a message whose reason is empty.
    EXPECT_EQ(log->Count("cannot be evaluated: ;"), 0) << "the reason is given";
  }
}

TEST_F(ChestsManagerTest, NestedChestsAreExpandedPerUnitWithoutOpeningCounters) {
  auto& inner = Chest("Inner", {Res("Coins", "1", 10, 20), Res("Gems", "0")});
  auto& outer = Chest("Outer", {Res("Sure", "0"), Part(ChestPartItemType::Chest, "Inner", "0", 2, 2)});
  auto result = chests->AddChestToUser(outer, User());
  ASSERT_TRUE(result);
  std::vector<std::string> idents;
  for (auto& item : *result) {
    idents.push_back(item.Ident);
    EXPECT_NE(item.Type, ChestPartItemType::Chest);
  }
  // The two units of Inner are drawn one after the other, each with its guaranteed Gems ahead of
  // its random Coins.
  EXPECT_EQ(idents, (std::vector<std::string>{"Sure", "Gems", "Coins", "Gems", "Coins"}));
  EXPECT_EQ(User().GetResourceAmount("Gems"), 2);
  EXPECT_EQ(User().GetItemAmount(ChestPartItemType::Chest, "Inner"), 0);
  EXPECT_EQ(dynamicData->Chests.GetChestCounts(outer), 1);
  EXPECT_EQ(dynamicData->Chests.GetChestCounts(inner), 0);  // nested chests are not opened
  ChestPartItem coins = Res("Coins", "");
  // Two draws count as 2, although each gives between 10 and 19 coins.
  EXPECT_EQ(dynamicData->Chests.GetChestPartCounts(inner, coins), 2);  // their draws do count
}

TEST_F(ChestsManagerTest, PriceIsCheckedTakenAndContentGranted) {
  auto& chest = Chest("Shop.Box", {Res("Skin.Red", "0")});
  chest.Price = {{ChestPartItemType::Resource, "Coins", 50}};
  int updates = 0;
  chests->onUpdated.Add([&] { ++updates; });
  EXPECT_FALSE(chests->CanOpenChest(chest, User()));
  auto need = chests->NeedToOpenChest(chest, User());
  ASSERT_EQ(need.size(), 1u);
  EXPECT_EQ(need[0].Amount, 50);
  // A refused price gives no result at all, unlike the empty list of a chest that has nothing to
  // draw. Nothing is counted and no update is raised.
  EXPECT_FALSE(chests->AddChestToUser(chest, User()).has_value());
  EXPECT_EQ(updates, 0);
  EXPECT_FALSE(chests->GetChestWasOpen(chest));

  User().AddItemAmount(ChestPartItemType::Resource, "Coins", 70);
  EXPECT_TRUE(chests->CanOpenChest(chest, User()));
  auto result = chests->AddChestToUser(chest, User());
  ASSERT_TRUE(result);
  // 70 coins less the price of 50.
  EXPECT_EQ(User().GetResourceAmount("Coins"), 20);
  EXPECT_EQ(User().GetResourceAmount("Skin.Red"), 1);
  EXPECT_EQ(updates, 1);
  EXPECT_TRUE(chests->GetChestWasOpen(chest));
  EXPECT_EQ(dynamicData->Chests.GetChestLastUpdateTime(chest), 1700000000u);
}

TEST_F(ChestsManagerTest, NothingToDrawShowsTheMaintenanceWarningAndChargesNothing) {
  Chest("Empty", {});
  // Both parts are chests that give nothing: one is registered without items, the other is not
  // registered.
  auto& chest = Chest("Box", {Part(ChestPartItemType::Chest, "Empty", "1"), Part(ChestPartItemType::Chest, "Missing", "1")});
  chest.Price = {{ChestPartItemType::Resource, "Coins", 5}};
  User().AddItemAmount(ChestPartItemType::Resource, "Coins", 5);
  int updates = 0;
  chests->onUpdated.Add([&] { ++updates; });
  auto result = chests->AddChestToUser(chest, User());
  // The result is present but empty. The price is kept and no opening is counted, yet listeners
  // still get one update.
  ASSERT_TRUE(result);
  EXPECT_TRUE(result->empty());
  EXPECT_TRUE(log->Contains("TovrikCore.Chests.Maintenance"));
  EXPECT_EQ(User().GetResourceAmount("Coins"), 5);
  EXPECT_FALSE(chests->GetChestWasOpen(chest));
  EXPECT_EQ(updates, 1);

  // A chest without any items takes its price and counts an opening.
  auto& nothing = Chest("Nothing", {});
  nothing.Price = {{ChestPartItemType::Resource, "Coins", 5}};
  ASSERT_TRUE(chests->AddChestToUser(nothing, User()));
  EXPECT_EQ(User().GetResourceAmount("Coins"), 0);
  EXPECT_TRUE(chests->GetChestWasOpen(nothing));
}

TEST_F(ChestsManagerTest, CollectionPeriodGatesOpening) {
  auto& chest = Chest("Daily", {Res("Coins", "0", 10, 10)});
  chest.PeriodForCollect = 100;
  EXPECT_EQ(chests->GetChestRemainTime(chest), 0.0);
  EXPECT_TRUE(chests->CanOpenChest(chest, User()));
  ASSERT_TRUE(chests->AddChestToUser(chest, User()));
  // 100 - 30.5 leaves 69.5: the remaining time keeps its fraction.
  now += 30.5;
  EXPECT_DOUBLE_EQ(chests->GetChestRemainTime(chest), 69.5);
  EXPECT_FALSE(chests->CanOpenChest(chest, User()));
  ASSERT_TRUE(chests->AddChestToUser(chest, User()));  // the period is the caller's check
  now += 500;
  // 500 seconds is well past the period; the result stops at 0 instead of going negative.
  EXPECT_EQ(chests->GetChestRemainTime(chest), 0.0);
  EXPECT_TRUE(chests->CanOpenChest(chest, User()));
  // The period is over, so only the missing key can refuse now.
  chest.Price = {{ChestPartItemType::Resource, "Key", 1}};
  EXPECT_FALSE(chests->CanOpenChest(chest, User()));
}

TEST_F(ChestsManagerTest, BrokenDesignerDataIsSurvived) {
  // A formula that does not parse never draws (logged); a chest inside itself stops with an error.
  auto& broken = Chest("Broken", {Res("Bad", "(TRIES + 1"), Res("Good", "1")});
  auto seen = Draws(broken, 10);
  EXPECT_EQ(seen["Good"], 10);
  // count() does not insert, so this proves Bad was not drawn even once.
  EXPECT_EQ(seen.count("Bad"), 0u);
  // Ten draws meet the same broken formula, but it is logged a single time.
  EXPECT_EQ(log->Count("Bracket not closed!"), 1);

  // Each level grants its Coins and then enters the chest again until the depth limit ends it, so
  // the items gathered on the way are still returned.
  auto& loop = Chest("Loop", {Res("Coins", "0"), Part(ChestPartItemType::Chest, "Loop", "0")});
  auto result = chests->ExpandChest(loop, User());
  EXPECT_FALSE(result.empty());
  EXPECT_TRUE(log->Contains("nested deeper"));
  // No chest is registered under this ident, so the part cannot be opened.
  EXPECT_FALSE(chests->CanOpenChestPart(Part(ChestPartItemType::Chest, "Loop2", "1"), User()));
}

}  // namespace

namespace {

// With the framework's start-up: the window manager shows the maintenance notice; prices read as text.
class ChestsAtStartUpTest : public tests::FrameworkTest {};

TEST_F(ChestsAtStartUpTest, MaintenanceNoticeOpensAWarningWindow) {
  auto* root = GameManager::instance;
  auto* chests = root->GetManager<Managers::ChestsManager>();
  auto& user = root->GetManager<Data::Dynamic::DynamicDataContainer>()->God();
  // The chest is passed by reference and is not in the static data; only the chests named by its
  // parts are looked up.
  ChestStaticData chest;
  chest.Ident = "Broken";
  chest.Items = {Part(ChestPartItemType::Chest, "NoSuchChest", "1")};
  ASSERT_TRUE(chests->AddChestToUser(chest, user));
  auto* ui = root->GetManager<UI::UiManager>();
  ASSERT_TRUE(ui->HasWindow<UI::Windows::WarningWindow>());
  auto* window = ui->GetWindow<UI::Windows::WarningWindow>();
  // The expected text goes through the same lookup as the notice, so the test does not depend on
  // the language.
  std::string expected = Data::TranslateOrKey("TovrikCore.Chests.Maintenance");
  EXPECT_EQ(window->DescriptionText(), expected);
  ASSERT_TRUE(chests->AddChestToUser(chest, user));  // a second notice reuses the open window
  EXPECT_TRUE(ui->HasWindow<UI::Windows::WarningWindow>());
}

TEST_F(ChestsAtStartUpTest, AChestIsHeardOnlyWhenItOpens) {
  auto* root = GameManager::instance;
  auto* chests = root->GetManager<Managers::ChestsManager>();
  auto& user = root->GetManager<Data::Dynamic::DynamicDataContainer>()->God();
  auto* recorder = E().Service<audio::AudioSystem>().recorder();
  ChestStaticData broken;
  broken.Ident = "Broken";
  broken.Items = {Part(ChestPartItemType::Chest, "NoSuchChest", "1")};
  ChestStaticData dear;
  dear.Ident = "Dear";
  dear.Items = {Part(ChestPartItemType::Resource, "Coins", "5")};
  // A price far above what the user holds, so the opening is refused.
  dear.Price = {{ChestPartItemType::Resource, "Coins", 1000000}};
  ChestStaticData bag;
  bag.Ident = "Bag";
  bag.Items = {Part(ChestPartItemType::Resource, "Coins", "5")};
  // Drops what was recorded before, so the counts cover only the three openings below.
  recorder->Clear();
  chests->AddChestToUser(broken, user);
  chests->AddChestToUser(dear, user);
  EXPECT_EQ(recorder->PlayCount("Audio/Sounds/ChestOpen"), 0) << "the maintenance notice and a refused price are silent";
  ASSERT_TRUE(chests->AddChestToUser(bag, user));
  EXPECT_EQ(recorder->PlayCount("Audio/Sounds/ChestOpen"), 1);
}

TEST_F(ChestsAtStartUpTest, PriceText) {
  auto* data = Data::Static::StaticDataContainer::Current();
  ASSERT_NE(data, nullptr);
  auto product = data->GetChestByIdent("Chest.NoAds");
  ASSERT_NE(product, nullptr);
  EXPECT_EQ(product->GetStringPrice(), "2 $");
  ChestStaticData chest;
  chest.Price = {{ChestPartItemType::Resource, "Coins", 50}, {ChestPartItemType::Resource, "Unknown", 2}};
  // Amounts and names are joined without separators. A resource without a record shows its ident,
  // hence "2Unknown".
  EXPECT_EQ(chest.GetStringPrice(), "50" + data->GetResourceByIdent("Coins")->Name() + "2Unknown");
}

}  // namespace
