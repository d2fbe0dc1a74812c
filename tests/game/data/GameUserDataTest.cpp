/*
 * Checks the player's record and the palette and switch settings without starting the engine.
 * Counters attached to their change events show which setter calls notify, and exact JSON text
 * fixes the order and form of the stored fields. A container is then read and written through both
 * its game type and its base type, to show that both reach the same game record.
 */
#include "game/data/GameUserData.h"

#include <gtest/gtest.h>

#include "game/data/GameDynamicDataContainer.h"
#include "game/data/GameParamsDynamicData.h"

namespace {

using namespace ru::tovrik::game::Data;

TEST(GameUserData, SettersNotifyOnlyOnRealChanges) {
  GameUserData user;
  int changes = 0;
  user.UserDataChangedEvent.Add([&] { ++changes; });
  user.SetCurrentLevelIndex(-1);  // differs from 0, stores the clamped 0 and notifies
  EXPECT_EQ(user.CurrentLevelIndex(), 0);
  EXPECT_EQ(changes, 1);
  user.SetCurrentLevelIndex(0);
  EXPECT_EQ(changes, 1);
  user.SetCurrentLevelIndex(7);
  user.SetRateUsShowTime(-2);
  user.SetRateUsShowTime(-2);
  // Level 7 and the first -2 add one notification each; the repeated -2 adds none.
  EXPECT_EQ(changes, 3);
  user.SetSkinResourceIdent(std::nullopt);  // absent equals absent
  EXPECT_EQ(changes, 3);
  user.SetSkinResourceIdent("Skin.Red");
  user.SetSkinResourceIdent("Skin.Red");
  EXPECT_EQ(changes, 4);
}

TEST(GameUserData, StoredFormAddsTheGameFieldsAfterTheBaseRecord) {
  GameUserData user;
  user.SetCurrentLevelIndex(12);
  user.SetRateUsShowTime(-2);
  const std::string event = R"({"m_PersistentCalls":{"m_Calls":[]}})";
  // Left without its closing brace, so that the game's fields can be appended in the expected
  // strings below.
  const std::string base = R"({"_statistics":{"DataChangedEvent":)" + event +
                           R"(,"_registrationTime":0,"_lastLoginTime":0,"_gamesStarted":0,"_gamesFinished":0},)"
                           R"("_items":[],"_name":"","UserDataChangedEvent":)" + event;
  // An absent skin ident is written as an empty string, not left out or written as null.
  EXPECT_EQ(user.ToJson(), base + R"(,"_currentLevelIndex":12,"_rateUsShowTime":-2,"_skinResourceIdent":""})");
  user.SetSkinResourceIdent("Skin.Red");
  EXPECT_EQ(user.ToJson(), base + R"(,"_currentLevelIndex":12,"_rateUsShowTime":-2,"_skinResourceIdent":"Skin.Red"})");

  // The record a container makes is the game's, so its own fields are written and read.
  GameDynamicDataContainer container;
  ASSERT_TRUE(container.God().FromJson(R"({"_currentLevelIndex":5,"_skinResourceIdent":"Skin.Blue"})"));
  EXPECT_EQ(container.God().CurrentLevelIndex(), 5);
  EXPECT_EQ(container.God().SkinResourceIdent(), std::optional<std::string>("Skin.Blue"));
  // Code that knows only the base container must still write the game's fields.
  ru::tovrik::core::Data::Dynamic::DynamicDataContainer& asBase = container;
  EXPECT_NE(asBase.God().ToJson().find(R"("_currentLevelIndex":5)"), std::string::npos);
}

TEST(GameParamsDynamicData, PaletteAndSwitches) {
  GameParamsDynamicData params;
  int changes = 0;
  params.OnChanged.Add([&] { ++changes; });
  auto palette1 = std::make_shared<ColorPreset>();
  auto palette2 = std::make_shared<ColorPreset>();
  params.SetCurrentColorPreset(palette1);
  params.SetCurrentColorPreset(palette1);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(params.PreviousColorPreset(), nullptr);  // none stands for palette 0
  params.SetCurrentColorPreset(palette2);
  EXPECT_EQ(params.PreviousColorPreset(), palette1);
  // Clearing the previous palette does not notify: the count of 2 comes from the two changes of
  // the current palette.
  params.SetPreviousColorPreset(nullptr);
  EXPECT_EQ(changes, 2);
  EXPECT_TRUE(params.ShowUi());
  params.SetShowUi(true);
  params.SetShowButtonTutorial(false);
  // The interface is already shown, so setting it to true is no change; only the tutorial switch
  // adds the third notification.
  EXPECT_EQ(changes, 3);
}

}  // namespace
