// First-run chests: the common list on every platform, then the Android list on Android only; a chest is
// granted once, and a listed chest never opened is granted on the next start.
#include "core/data/DynamicDataContainer.h"

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/data/ChestStaticData.h"
#include "core/data/StaticDataContainer.h"
#include "core/data/TimeUtils.h"
#include "core/managers/ChestsManager.h"
#include "core/managers/GameManager.h"
#include "engine/core/Node.h"
#include "engine/platform/JavaBridge.h"
#include "tests/support/TestSupport.h"

namespace {

using namespace ru::tovrik::core;
using Data::Static::ChestPartItemType;
using Data::Static::ChestStaticData;
using ChestList = std::vector<std::shared_ptr<ChestStaticData>>;

class FirstRunChestsTest : public tests::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Utils::TimeUtils::SetClock([] { return 1700000000.0; });
    auto* root = engine::Node::Create("Root")->AddComponent<GameManager>();
    data = std::make_shared<Data::Static::StaticDataContainer>();
    root->AddManager(std::static_pointer_cast<IBaseManager>(data));
    root->AddManager<Managers::ChestsManager>();
    dynamicData = std::make_shared<Data::Dynamic::DynamicDataContainer>();
    root->AddManager(std::static_pointer_cast<IBaseManager>(dynamicData));
  }
  void TearDown() override {
    engine::platform::SetRunningOnAndroid(engine::platform::kRunningOnAndroid);
    Utils::TimeUtils::SetClock(nullptr);
    EngineTest::TearDown();
  }
  // A free chest that grants one unit of the resource `grants`.
  std::shared_ptr<ChestStaticData> Chest(const std::string& ident, const std::string& grants) {
    auto chest = std::make_shared<ChestStaticData>();
    chest->Ident = ident;
    Data::Static::ChestPartItem item;
    item.Type = ChestPartItemType::Resource;
    item.Ident = grants;
    item.WeightFormula = "0";  // guaranteed
    chest->Items.push_back(item);
    data->ChestsStatic.push_back(chest);
    return chest;
  }
  // The identifiers the user holds, in the order they were first granted.
  std::vector<std::string> Held() {
    std::vector<std::string> idents;
    for (const auto& item : dynamicData->God().Items()) idents.push_back(item.Ident + "=" + std::to_string(item.Amount));
    return idents;
  }
  // A first start as the persistence manager runs it: FirstInit, then Init.
  void FirstStart() {
    dynamicData->FirstInit();
    dynamicData->Init();
  }

  std::shared_ptr<Data::Static::StaticDataContainer> data;
  std::shared_ptr<Data::Dynamic::DynamicDataContainer> dynamicData;
};

struct PlatformCase {
  const char* name;
  bool android;
  std::vector<std::string> held;
};
void PrintTo(const PlatformCase& c, std::ostream* out) { *out << c.name; }

class FirstRunChestsOnPlatformTest : public FirstRunChestsTest, public ::testing::WithParamInterface<PlatformCase> {};

TEST_P(FirstRunChestsOnPlatformTest, AndroidGetsItsListAfterTheCommonOneOthersOnlyTheCommonOne) {
  engine::platform::SetRunningOnAndroid(GetParam().android);
  auto android = Chest("Chest.AndroidGift", "Gems");
  data->BaseParams.UserFirstInitChests = {Chest("Chest.Welcome", "Coins"), Chest("Chest.Starter", "Skin.Default")};
  data->BaseParams.AndroidUserFirstInitChests = {android};
  data->BaseParams.IosUserFirstInitChests = {Chest("Chest.IosGift", "Stars")};  // never read by this build
  FirstStart();  // Init finds every chest FirstInit granted already opened
  EXPECT_EQ(Held(), GetParam().held);
  EXPECT_EQ(dynamicData->Chests.GetChestCounts(*android), GetParam().android ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Platforms, FirstRunChestsOnPlatformTest,
                         ::testing::Values(PlatformCase{"Android", true, {"Coins=1", "Skin.Default=1", "Gems=1"}},
                                           PlatformCase{"Desktop", false, {"Coins=1", "Skin.Default=1"}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FirstRunChestsTest, OnAndroidAnOpenedChestIsSkippedAndAnUnopenedOneIsGrantedOnTheNextStart) {
  engine::platform::SetRunningOnAndroid(true);
  auto common = Chest("Chest.Welcome", "Coins");
  auto opened = Chest("Chest.AndroidGift", "Gems");
  data->BaseParams.UserFirstInitChests = {common};
  data->BaseParams.AndroidUserFirstInitChests = {opened};
  dynamicData->Chests.IncreaseChest(*opened);  // opened by an earlier install, as the stored progress says
  FirstStart();
  EXPECT_EQ(Held(), (std::vector<std::string>{"Coins=1"}));
  EXPECT_EQ(dynamicData->Chests.GetChestCounts(*opened), 1);

  // An update lists one more Android chest: the next start (Init without FirstInit) grants it, once.
  auto added = Chest("Chest.AndroidBonus", "Stars");
  data->BaseParams.AndroidUserFirstInitChests.push_back(added);
  dynamicData->Init();
  dynamicData->Init();
  EXPECT_EQ(Held(), (std::vector<std::string>{"Coins=1", "Stars=1"}));
  EXPECT_EQ(dynamicData->Chests.GetChestCounts(*added), 1);
}

}  // namespace
