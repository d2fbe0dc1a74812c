// The stored texts of "god", "chests" and "privacy": member names, order and value forms are what
// existing stored data holds, so they are checked byte for byte, and the reader is checked on texts
// written by hand.
#include <gtest/gtest.h>

#include "core/data/ChestsDataContainer.h"
#include "core/data/ChestStaticData.h"
#include "core/data/PrivacyData.h"
#include "core/data/UserData.h"

namespace {

using namespace ru::tovrik::core::Data;
using Static::ChestPartItemType;

// The stored form of an event without calls. It is spliced into the expected texts below, where
// each event member must appear even though it carries nothing.
const std::string kEvent = R"({"m_PersistentCalls":{"m_Calls":[]}})";

TEST(StoredForm, PrivacyRecord) {
  Dynamic::PrivacyData privacy;
  privacy.SetStatus(Dynamic::PrivacyStatus::Accepted);
  // The status is stored as a number, 2 for Accepted, so the enumerators' values are part of the
  // stored form and must not be renumbered.
  EXPECT_EQ(engine::ToJson(privacy), R"({"OnChanged":{"m_PersistentCalls":{"m_Calls":[]}},"_status":2})");
}

TEST(StoredForm, UserRecordIsWrittenByteForByte) {
  Dynamic::User::UserData user;
  // A record nobody has touched still writes each member, with zeros, an empty list and an empty
  // name.
  EXPECT_EQ(user.ToJson(), R"({"_statistics":{"DataChangedEvent":)" + kEvent +
                               R"(,"_registrationTime":0,"_lastLoginTime":0,"_gamesStarted":0,"_gamesFinished":0},)"
                               R"("_items":[],"_name":"","UserDataChangedEvent":)" + kEvent + "}");
  // The first login also sets the registration time, which is still 0. The second login moves the
  // last login time alone, so the expected text holds 1700000000 and 4000000000.
  user.Statistics().SetLastLoginTime(1700000000);
  // Larger than 2147483647, the greatest signed 32-bit value, so a time that passed through a
  // signed int would come out negative.
  user.Statistics().SetLastLoginTime(4000000000u);
  user.Statistics().SetGamesStarted(3);
  user.Statistics().SetGamesFinished(-1);
  user.AddItemAmount(ChestPartItemType::Resource, "Coins", 150);
  user.AddItemAmount(ChestPartItemType::Chest, "Chest.Daily", 1);
  // Setting the amount of an item that is not held yet adds it to the end of the list, just as
  // AddItemAmount does.
  user.SetItemAmount(ChestPartItemType::Social, "Money", 2);
  user.SetName("Ann \"A\" Ли");
  EXPECT_EQ(user.ToJson(),
            R"({"_statistics":{"DataChangedEvent":)" + kEvent +
                R"(,"_registrationTime":1700000000,"_lastLoginTime":4000000000,"_gamesStarted":3,"_gamesFinished":-1},)"
                R"("_items":[{"Type":0,"Ident":"Coins","Amount":150},{"Type":1,"Ident":"Chest.Daily","Amount":1},)"
                R"({"Type":2,"Ident":"Money","Amount":2}],"_name":"Ann \"A\" Ли","UserDataChangedEvent":)" + kEvent + "}");
}

TEST(StoredForm, ChestProgressIsWrittenByteForByte) {
  Dynamic::ChestsDataContainer chests;
  Static::ChestStaticData daily;
  daily.Ident = "Chest.Daily";
  Static::ChestPartItem gold;
  gold.Ident = "Skin.Gold";
  // Counting a part also creates the entry of its chest. The part is stored under its type and
  // identifier joined by an underscore, "Resource_Skin.Gold", and the type here is the item's
  // default.
  chests.IncreaseChestPartCount(daily, gold);
  // The returned pointer leads to the container's own entry, so these assignments show up in the
  // written text.
  chests.GetChestData(daily, false)->Tries = 2;
  chests.GetChestData(daily, false)->Count = 2;
  chests.GetChestData(daily, false)->LastUpdateTime = 1700000000;
  EXPECT_EQ(engine::ToJson(chests),
            R"({"ChestsDataChangedEvent":)" + kEvent +
                R"(,"_chests":[{"Ident":"Chest.Daily","Tries":2,"Count":2,"LastUpdateTime":1700000000,)"
                R"("partsCounts":[{"Ident":"Resource_Skin.Gold","Count":1}]}]})");
}

TEST(StoredForm, HandWrittenUserTextFillsTheRecordInPlace) {
  Dynamic::User::UserData user;
  int statisticsChanges = 0, userChanges = 0;
  user.Statistics().DataChangedEvent.Add([&] { ++statisticsChanges; });
  user.UserDataChangedEvent.Add([&] { ++userChanges; });
  user.AddItemAmount(ChestPartItemType::Resource, "Old", 1);
  // Adding "Old" above raised the event, so the count starts again here and later shows just what
  // the load does.
  userChanges = 0;
  // No "_name", an unknown member, members in another order, an event with no calls member.
  const std::string text =
      R"({"_items":[{"Type":0,"Ident":"Skin.Red","Amount":1},{"Type":1,"Ident":"Chest.Daily","Amount":3}],)"
      R"("Extra":{"nested":[1,2]},"_statistics":{"_lastLoginTime":1700000500,"_registrationTime":1700000000,)"
      R"("_gamesStarted":4,"DataChangedEvent":{}},"UserDataChangedEvent":{"m_PersistentCalls":{"m_Calls":[]}}})";
  auto result = user.FromJson(text);
  ASSERT_TRUE(result) << result.error;
  // A missing name leaves no value at all, which differs from the empty string that a new record
  // writes.
  EXPECT_FALSE(user.Name().has_value());
  EXPECT_EQ(user.Statistics().registrationTime(), 1700000000u);
  EXPECT_EQ(user.Statistics().LastLoginTime(), 1700000500u);
  EXPECT_EQ(user.Statistics().GamesStarted(), 4);
  EXPECT_EQ(user.Statistics().GamesFinished(), 0);
  ASSERT_EQ(user.Items().size(), 2u);  // the list is replaced
  EXPECT_EQ(user.GetItemAmount(ChestPartItemType::Chest, "Chest.Daily"), 3);
  EXPECT_EQ(user.GetResourceAmount("Old"), 0);
  EXPECT_EQ(statisticsChanges + userChanges, 0);  // filling raises nothing
  // Raises the statistics event but not the user's. Together with the next line each counter
  // reaches 1; if a statistics change also raised the user's event, userChanges would be 2.
  user.Statistics().SetGamesStarted(5);  // the subscriptions survived the load
  user.AddItemAmount(ChestPartItemType::Resource, "Coins", 1);
  EXPECT_EQ(statisticsChanges, 1);
  EXPECT_EQ(userChanges, 1);
}

TEST(StoredForm, HandWrittenChestAndConsentTexts) {
  Dynamic::ChestsDataContainer chests;
  ASSERT_TRUE(engine::FromJsonOverwrite(
      R"({"ChestsDataChangedEvent":{"m_PersistentCalls":{"m_Calls":[]}},"_chests":[{"Ident":"Chest.Daily","Tries":5,)"
      R"("Count":5,"LastUpdateTime":1700000000,"partsCounts":[{"Ident":"Resource_Coins","Count":2}]},)"
      R"({"Ident":"Chest.FirstRun","Tries":1,"Count":1,"LastUpdateTime":1690000000,"partsCounts":[]}]})",
      chests));
  // Setting Ident alone is enough here, because progress is found by the chest's identifier.
  Static::ChestStaticData daily, firstRun;
  daily.Ident = "Chest.Daily";
  firstRun.Ident = "Chest.FirstRun";
  Static::ChestPartItem coins;
  coins.Ident = "Coins";
  EXPECT_EQ(chests.GetChestTries(daily), 5);
  EXPECT_EQ(chests.GetChestCounts(firstRun), 1);
  EXPECT_EQ(chests.GetChestLastUpdateTime(firstRun), 1690000000u);
  // The lookup has to rebuild the key "Resource_Coins" from the item's default type and its
  // identifier to find the stored count of 2.
  EXPECT_EQ(chests.GetChestPartCounts(daily, coins), 2);

  Dynamic::PrivacyData privacy;
  // A text without the event member is accepted too, and 1 reads as NotAccepted.
  ASSERT_TRUE(engine::FromJsonOverwrite(R"({"_status":1})", privacy));
  EXPECT_EQ(privacy.Status(), Dynamic::PrivacyStatus::NotAccepted);
}

}  // namespace

namespace {

// Every truncation and a byte flip at every position of a real record: read as an error or a record,
// never a crash; a truncated text never reads as complete.
TEST(StoredForm, DamagedUserTextsAreErrorsNotCrashes) {
  using namespace ru::tovrik::core::Data;
  Dynamic::User::UserData user;
  user.AddItemAmount(Static::ChestPartItemType::Resource, "Coins", 150);
  user.SetName("Ann");
  user.Statistics().SetLastLoginTime(1700000000);
  const std::string text = user.ToJson();
  // The lengths run from 0 to one less than the full text, so even the longest piece lacks its
  // closing brace. Each piece gets a new target, so nothing read earlier can help it.
  for (size_t length = 0; length < text.size(); ++length) {
    Dynamic::User::UserData target;
    EXPECT_FALSE(target.FromJson(text.substr(0, length))) << length;
  }
  for (size_t at = 0; at < text.size(); ++at) {
    std::string damaged = text;
    // XOR with a value other than zero changes the byte at each position. The result is not
    // checked, since some changes still give a valid record: the n in "Ann", 0x6E, becomes 0x34,
    // and the name reads "A4n".
    damaged[at] = char(damaged[at] ^ 0x5A);
    Dynamic::User::UserData target;
    (void)target.FromJson(damaged);
  }
}

}  // namespace
