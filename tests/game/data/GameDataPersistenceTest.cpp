// The game's own fields of the player's record through the persistence manager, with the game's
// containers and the shipped static data.
#include <gtest/gtest.h>

#include "game/data/GameDynamicDataContainer.h"
#include "game/data/GameStaticDataContainer.h"
#include "tests/core/managers/ServerManagerFixture.h"

namespace {

using namespace ru::tovrik;

using GameDataPersistenceTest =
    tovrik_test::ServerManagerFixture<game::Data::GameStaticDataContainer, game::Data::GameDynamicDataContainer>;

TEST_F(GameDataPersistenceTest, ANewPlayerOwnsAndWearsTheDefaultSkin) {
  Start();
  // The first-run chest grants the default skin, which is also the worn one.
  EXPECT_EQ(God().GetResourceAmount("Skin.Default"), 1);
  EXPECT_EQ(God().SkinResourceIdent(), std::optional<std::string>("Skin.Default"));
  engine->RunFor(0.2);
  std::string stored = OnDisk("god");
  EXPECT_NE(stored.find(R"("_skinResourceIdent":"Skin.Default")"), std::string::npos) << stored;
  Restart();
  EXPECT_EQ(God().SkinResourceIdent(), std::optional<std::string>("Skin.Default"));
  EXPECT_EQ(God().GetResourceAmount("Skin.Default"), 1);
}

TEST_F(GameDataPersistenceTest, AFieldOfTheWrongKindLoadsTheGameFieldsAndKeepsTheText) {
  const std::string text = R"({"_items":7,"_name":"Bob","_currentLevelIndex":4,"_skinResourceIdent":"Skin.Red"})";
  Seed({{"god", text}});
  Start();
  EXPECT_EQ(God().Name(), std::optional<std::string>("Bob"));
  EXPECT_EQ(God().CurrentLevelIndex(), 4);
  EXPECT_EQ(God().SkinResourceIdent(), std::optional<std::string>("Skin.Red"));
  engine->RunFor(0.2);
  EXPECT_EQ(OnDisk("god.corrupt.1700000000"), text);
}

// A level index that overflows when counted on, or one below the first level, is refused like a wrong
// type: the text is kept aside.
TEST_F(GameDataPersistenceTest, ALevelIndexOutOfRangeIsRefusedAndKeptAside) {
  for (const char* text : {R"({"_name":"Bob","_currentLevelIndex":2147483647})",
                           R"({"_name":"Bob","_currentLevelIndex":-1})"}) {
    SCOPED_TRACE(text);
    Reset();
    Seed({{"god", text}});
    Start();
    EXPECT_EQ(log->Count("the stored \"god\" record cannot be read"), 1);
    EXPECT_TRUE(log->Contains("/_currentLevelIndex"));
    EXPECT_EQ(God().CurrentLevelIndex(), 0);
    engine->RunFor(0.2);
    EXPECT_EQ(OnDisk("god.corrupt.1700000000"), text);
  }
}

TEST_F(GameDataPersistenceTest, StoredTextWithExtraMembersLoadsTheGameFields) {
  Seed({{"god", R"({"_items":[{"Type":0,"Ident":"Skin.Red","Amount":1}],"Unknown":[1,{"a":2}],)"
                R"("_skinResourceIdent":"Skin.Red","_currentLevelIndex":12})"}});
  Start();
  EXPECT_EQ(log->Count("cannot be read"), 0);
  EXPECT_EQ(God().CurrentLevelIndex(), 12);
  EXPECT_EQ(God().SkinResourceIdent(), std::optional<std::string>("Skin.Red"));
}

TEST_F(GameDataPersistenceTest, StartUpAppliesPaletteOneAndWearsTheDefaultSkinWhenNoneIsStored) {
  // An empty stored ident (what a never-set ident is written as) names no skin: the default is worn.
  Seed({{"god", R"({"_items":[{"Type":0,"Ident":"Skin.Default","Amount":1}],"_skinResourceIdent":""})"}});
  Start();
  EXPECT_EQ(God().SkinResourceIdent(), std::optional<std::string>("Skin.Default"));
  auto* data = root->GetManager<game::Data::GameStaticDataContainer>();
  ASSERT_GE(data->GameParams.ColorPresets.size(), 2u);
  EXPECT_EQ(Data().GameParams.CurrentColorPreset(), data->GameParams.ColorPresets[1]);
  EXPECT_EQ(Data().GameParams.PreviousColorPreset(), nullptr);
  ASSERT_NE(data->GameParams.ColorPresets[1]->GroundMaterial, nullptr);
  EXPECT_NE(data->GameParams.ColorPresets[0]->GroundMaterial, data->GameParams.ColorPresets[1]->GroundMaterial);
}

TEST_F(GameDataPersistenceTest, TheLevelIndexIsFlushedOnFocusLoss) {
  Start();
  engine->RunFor(0.5);
  God().SetCurrentLevelIndex(3);
  engine->SendApplicationFocus(false);
  EXPECT_NE(OnDisk("god").find(R"("_currentLevelIndex":3)"), std::string::npos);
}

}  // namespace
