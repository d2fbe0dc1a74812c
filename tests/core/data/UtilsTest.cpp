/*
 * Checks the time and JSON helpers on literal input: duration text, the replaceable clock, JSON
 * layout and array parsing. The expected strings spell out each space and line break, so a change
 * of layout fails here.
 */
#include <gtest/gtest.h>

#include "core/data/JsonUtils.h"
#include "core/data/TimeUtils.h"
#include "core/data/UserItemData.h"

namespace {

using ru::tovrik::core::Utils::JsonUtils;
using ru::tovrik::core::Utils::TimeUtils;

TEST(TimeUtils, FormatDropsDaysAndPadsToTwoDigits) {
  // 3725 is 3600 + 2 * 60 + 5. 90000 is one day of 86400 plus 3600, and the day is dropped. 59.9
  // is cut down, not rounded up to a minute.
  EXPECT_EQ(TimeUtils::format(3725), "01:02:05");
  EXPECT_EQ(TimeUtils::format(90000), "01:00:00");
  EXPECT_EQ(TimeUtils::format(0), "00:00:00");
  EXPECT_EQ(TimeUtils::format(59.9), "00:00:59");
  EXPECT_EQ(TimeUtils::format(86399), "23:59:59");
}

TEST(TimeUtils, EpochNowFollowsTheClockAndDropsTheFraction) {
  TimeUtils::SetClock([] { return 1700000000.75; });
  EXPECT_EQ(TimeUtils::EpochNow(), 1700000000u);
  EXPECT_DOUBLE_EQ(TimeUtils::EpochNowDouble(), 1700000000.75);
  // A null clock brings back the real time. Without this the fixed clock would leak into later
  // tests of the same process.
  TimeUtils::SetClock(nullptr);
  EXPECT_GT(TimeUtils::EpochNow(), 1700000000u);
}

TEST(JsonUtils, FormatJsonOfAMemberWithATwoElementArray) {
  EXPECT_EQ(JsonUtils::FormatJson(R"({"a":[1,2]})"), "{\n    \"a\" : [\n        1,\n        2\n    ]\n}");
}

TEST(JsonUtils, FormatJsonKeepsQuotedStretchesAsTheyAre) {
  // Separators inside strings stay; an escaped quote does not end the string; whitespace outside goes.
  EXPECT_EQ(JsonUtils::FormatJson(R"( {"k": "a, {b}: \"c\" [d]"} )"), "{\n    \"k\" : \"a, {b}: \\\"c\\\" [d]\"\n}");
  // A quote after an even number of backslashes does end the string.
  EXPECT_EQ(JsonUtils::FormatJson(R"({"k":"x\\","n":1})"), "{\n    \"k\" : \"x\\\\\",\n    \"n\" : 1\n}");
  // An apostrophe opens a quoted stretch too.
  EXPECT_EQ(JsonUtils::FormatJson("{'a,b':1}"), "{\n    'a,b' : 1\n}");
}

TEST(JsonUtils, GetArrayReadsABareArray) {
  EXPECT_EQ(JsonUtils::GetArray<int>("[3,1,2]"), (std::vector<int>{3, 1, 2}));
  auto items = JsonUtils::GetArray<ru::tovrik::core::Data::Dynamic::User::UserItemData>(
      R"([{"Type":1,"Ident":"Box","Amount":2}])");
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].Ident, "Box");
  std::string error;
  // Broken input yields an empty array, just as "[]" would, so a caller tells failure by the error
  // text.
  EXPECT_TRUE(JsonUtils::GetArray<int>("[1,", &error).empty());
  EXPECT_FALSE(error.empty());
}

}  // namespace
