/*
 * Pins how UserData keeps amounts per kind and ident and when it raises its change event. The
 * tests drive a user through add, set and bulk calls, then read the outcome back through both the
 * entry list and the getters, so that a missing entry and an entry of 0 can be told apart.
 * Handlers attached before the operations count the notifications. The later tests match entries
 * against static records and check when the name, the statistics and the consent status notify.
 */
#include "core/data/UserData.h"

#include <gtest/gtest.h>

#include <limits>

#include "core/data/PrivacyData.h"
#include "core/data/ResourceStaticData.h"
#include "core/data/StaticDataContainer.h"

namespace {

using ru::tovrik::core::Data::Dynamic::PrivacyData;
using ru::tovrik::core::Data::Dynamic::PrivacyStatus;
using ru::tovrik::core::Data::Dynamic::User::UserData;
using ru::tovrik::core::Data::Dynamic::User::UserItemData;
using ru::tovrik::core::Data::Static::ChestPartItemType;
constexpr auto Resource = ChestPartItemType::Resource;
constexpr auto Chest = ChestPartItemType::Chest;

// The handler captures this, so an instance has to stay where it was built: a copied or moved one
// would keep counting into the old object.
struct Counted {
  UserData user;
  int changes = 0;
  Counted() { user.UserDataChangedEvent.Add([this] { ++changes; }); }
};

// Each case: a starting amount (or none), one operation, the expected entry afterwards and the number
// of change notifications it raised.
TEST(UserData, ItemAmountOperations) {
  struct Case {
    const char* what;
    std::optional<int> start;  // SetItemAmount before counting; none = no entry
    bool add;                  // AddItemAmount(delta) or SetItemAmount(delta)
    int value;
    std::optional<int> entry;  // expected entry amount; none = no entry
    int notifications;
  };
  // Adding and setting treat low values differently. An add whose sum is 0 or less drops the entry
  // (-5 + 2 = -3 removes it), while a set stores what it is given, even 0 or -2. An add above the
  // range is clamped: 2147483000 + 1000 would be 353 over the top. An add notifies even when
  // nothing changes; a set to the present value does not.
  const Case cases[] = {
      {"add 5 to nothing", std::nullopt, true, 5, 5, 1},
      {"add -5 to 5 removes", 5, true, -5, std::nullopt, 1},
      {"add -10 to 3 removes, not -7", 3, true, -10, std::nullopt, 1},
      {"add 0 to nothing leaves nothing", std::nullopt, true, 0, std::nullopt, 1},
      {"add 0 to a 0 entry removes it", 0, true, 0, std::nullopt, 1},
      {"add 0 to 4 keeps 4", 4, true, 0, 4, 1},
      {"add 2 to a negative entry removes it", -5, true, 2, std::nullopt, 1},
      {"add 2 to 3", 3, true, 2, 5, 1},
      {"add past the top stops at the top", 2147483000, true, 1000, 2147483647, 1},
      {"add the largest delta to the top", 2147483647, true, 2147483647, 2147483647, 1},
      {"set 0 on nothing makes an entry of 0", std::nullopt, false, 0, 0, 1},
      {"set -2 on nothing makes an entry of -2", std::nullopt, false, -2, -2, 1},
      {"set 7 on 7 does nothing", 7, false, 7, 7, 0},
      {"set 0 on 7 keeps the entry", 7, false, 0, 0, 1},
  };
  for (const auto& c : cases) {
    Counted counted;
    UserData& user = counted.user;
    user.AddItemAmount(Chest, "X", 9);  // another kind with the same ident must stay untouched
    if (c.start) user.SetItemAmount(Resource, "X", *c.start);
    // The set-up calls above notify as well, so the counter restarts here and sees only the
    // operation under test.
    counted.changes = 0;
    if (c.add) user.AddItemAmount(Resource, "X", c.value);
    else user.SetItemAmount(Resource, "X", c.value);
    // The list has to be walked because the getter returns 0 both for a missing entry and for an
    // entry of 0. Counting also catches a second entry under the same kind and ident.
    int entries = 0;
    for (const auto& item : user.Items())
      if (item.Type == Resource && item.Ident == "X") {
        ++entries;
        EXPECT_EQ(std::optional<int32_t>(item.Amount), c.entry) << c.what;
      }
    EXPECT_EQ(entries, c.entry ? 1 : 0) << c.what;
    EXPECT_EQ(user.GetItemAmount(Resource, "X"), c.entry.value_or(0)) << c.what;
    EXPECT_EQ(counted.changes, c.notifications) << c.what;
    EXPECT_EQ(user.GetItemAmount(Chest, "X"), 9) << c.what;
  }
}

TEST(UserData, HasNeedAndBulkOperations) {
  Counted counted;
  UserData& user = counted.user;
  user.SetResourceAmount("X", 0);
  EXPECT_TRUE(user.HasItem(Resource, "X", 0));  // an entry of 0 holds 0
  EXPECT_FALSE(user.HasItem(Resource, "X", 1));
  user.SetResourceAmount("N", -1);
  EXPECT_FALSE(user.HasItem(Resource, "N", 0));  // a negative amount never satisfies
  EXPECT_TRUE(user.HasItems({}));
  // The amount is above the int32_t range. Squeezed into 32 signed bits it would become
  // -294967296, which the stored 0 would seem to cover.
  EXPECT_FALSE(user.HasItem(Resource, "X", 4000000000u));

  counted.changes = 0;
  user.AddItems({{Resource, "Coins", 10}, {Chest, "Box", 2}, {Resource, "Coins", 5}});
  EXPECT_EQ(counted.changes, 3);  // one notification per element
  EXPECT_EQ(user.GetResourceAmount("Coins"), 15);
  // The user holds 15 coins, 2 boxes and no gems. NeedItems lists just the shortfalls, in the
  // order of the price: 20 - 15 = 5 coins, nothing for the box, 3 gems.
  std::vector<UserItemData> price = {{Resource, "Coins", 20}, {Chest, "Box", 1}, {Resource, "Gems", 3}};
  EXPECT_FALSE(user.HasItems(price));
  auto need = user.NeedItems(price);
  ASSERT_EQ(need.size(), 2u);
  EXPECT_EQ(need[0].Ident, "Coins");
  EXPECT_EQ(need[0].Amount, 5);
  EXPECT_EQ(need[1].Ident, "Gems");
  EXPECT_EQ(need[1].Amount, 3);
  EXPECT_TRUE(user.NeedItems({{Resource, "Coins", 15}}).empty());
  // A need computed against a stored negative amount stops at the top of the range.
  user.SetResourceAmount("Debt", -10);
  // 2147483647 - (-10) is 2147483657, ten more than an int32_t holds.
  auto huge = user.NeedItems({{Resource, "Debt", 2147483647}});
  ASSERT_EQ(huge.size(), 1u);
  EXPECT_EQ(huge[0].Amount, 2147483647);

  user.RemoveItems({{Resource, "Coins", 15}, {Chest, "Box", 1}});
  EXPECT_EQ(user.GetResourceAmount("Coins"), 0);
  EXPECT_EQ(user.GetItemAmount(Chest, "Box"), 1);
  // Removing the lowest amount there is adds the largest one, not the lowest again.
  user.RemoveItems({{Resource, "Coins", std::numeric_limits<int32_t>::min()}});
  // Negating -2147483648 gives 2147483648, one above the top. The coins stood at 0, so the clamped
  // delta itself is what remains.
  EXPECT_EQ(user.GetResourceAmount("Coins"), std::numeric_limits<int32_t>::max());
}

TEST(UserData, GetItemsMatchesTheRecordKind) {
  ru::tovrik::core::Data::Static::StaticDataContainer data;
  auto skin = std::make_shared<ru::tovrik::core::Data::Static::ResourceStaticData>();
  skin->Ident = "Skin.Red";
  skin->Type = "Skin";
  auto coins = std::make_shared<ru::tovrik::core::Data::Static::ResourceStaticData>();
  coins->Ident = "Coins";
  coins->Type = "Currency";
  data.ResourcesStatic = {skin, coins};
  UserData user;
  user.AddItemAmount(Resource, "Coins", 3);
  user.AddItemAmount(Resource, "Skin.Red", 1);
  user.AddItemAmount(Resource, "Skin.Unknown", 1);  // no record: never matches
  user.AddItemAmount(Chest, "Skin.Red", 1);          // other kind
  // An entry passes when its kind is the one asked for and the record found under its ident has
  // the type "Skin". Of the four entries, the coins fail on the record type and the chest on the
  // kind.
  auto skins = user.GetItems(Resource, "Skin", data);
  ASSERT_EQ(skins.size(), 1u);
  EXPECT_EQ(skins[0].Ident, "Skin.Red");
  // The index relies on entries keeping the order in which they were first added: Coins, Skin.Red,
  // Skin.Unknown, then the chest.
  EXPECT_EQ(user.Items()[2].BaseStaticData(data), nullptr);
  // This compares pointers, so the container's own record must come back, not an equal copy.
  EXPECT_EQ(user.Items()[0].BaseStaticData(data), coins);
}

TEST(UserData, NameStatisticsAndConsentNotifications) {
  Counted counted;
  UserData& user = counted.user;
  std::vector<std::string> names;
  user.UserNameChangedEvent.Add([&](const std::string& name) { names.push_back(name); });
  EXPECT_FALSE(user.Name().has_value());
  user.SetName("Ann");
  user.SetName("Ann");
  // The second call sets an equal name and raises neither the general event nor the one that
  // carries the name.
  EXPECT_EQ(counted.changes, 1);
  EXPECT_EQ(names, std::vector<std::string>{"Ann"});

  int statistics = 0;
  user.Statistics().DataChangedEvent.Add([&] { ++statistics; });
  user.Statistics().SetLastLoginTime(1000);
  user.Statistics().SetLastLoginTime(1000);
  EXPECT_EQ(statistics, 2);  // the login time notifies every time
  user.Statistics().SetLastLoginTime(2000);
  // The first login time also becomes the registration time and stays there; later logins move
  // only the last login time.
  EXPECT_EQ(user.Statistics().registrationTime(), 1000u);
  EXPECT_EQ(user.Statistics().LastLoginTime(), 2000u);
  user.Statistics().SetGamesStarted(1);
  user.Statistics().SetGamesStarted(1);
  user.Statistics().SetGamesFinished(0);
  // Three login calls and the first SetGamesStarted make 4. The repeated 1 and the 0 for finished
  // games equal the stored values and stay silent.
  EXPECT_EQ(statistics, 4);

  PrivacyData privacy;
  int privacyChanges = 0;
  privacy.OnChanged.Add([&] { ++privacyChanges; });
  privacy.SetStatus(PrivacyStatus::Accepted);
  privacy.SetStatus(PrivacyStatus::Accepted);
  EXPECT_EQ(privacyChanges, 1);
}

}  // namespace
