/*
 * Runs the text, CSV, float parsing, vector and fake user helpers over small tables of input and
 * expected output. The CSV tests look at the steps one by one: SplitLine cuts a line into fields,
 * ParseValue gives a field its type, and ReadText turns a whole text into records keyed by header
 * name. Only the resource test builds an Engine; the others call static functions directly. The
 * tests of random draws seed the shared generator once, then compare frequencies over many draws
 * with a tolerance.
 */
#include <algorithm>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/utils/CSVReader.h"
#include "core/utils/FakeUserData.h"
#include "core/utils/FakeUserNicks.h"
#include "core/utils/FloatUtils.h"
#include "core/utils/TextUtils.h"
#include "core/utils/Vector2Utils.h"
#include "core/utils/Vector3Utils.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"

using namespace ru::tovrik::core::Utils;

namespace {

TEST(TextUtilsTest, ToOrdinal) {
  // The teens are the special case: 111 ends in 1 but gives "111th", while 101 gives "101st". Zero
  // and negative numbers come back without a suffix.
  const std::vector<std::pair<int, std::string>> cases = {
      {1, "1st"},    {2, "2nd"},    {3, "3rd"},     {4, "4th"},   {11, "11th"}, {12, "12th"},
      {13, "13th"},  {21, "21st"},  {22, "22nd"},   {23, "23rd"}, {101, "101st"}, {111, "111th"},
      {112, "112th"}, {0, "0"},     {-5, "-5"},     {-21, "-21"}};
  for (const auto& [num, expected] : cases) EXPECT_EQ(TextUtils::ToOrdinal(num), expected) << num;
}

TEST(CSVReaderTest, RecordsFromText) {
  // The lines end in four different ways on purpose: \r\n, \n, \r and \n\r. There are four data
  // lines but three records, because a line whose first field is empty is skipped.
  auto records = CSVReader::ReadText(
      "Id,Name,Score,Note\r\n"
      "7,\"Smith, John\",7.5,abc\n"
      ",skipped,1,2\r"
      "8,\"Back\\\\slash\"\n\r"
      "9,\"\"\"quoted\"\"\",-3,  12  \n");
  ASSERT_EQ(records.size(), 3u);
  // std::get throws when the variant holds another type, so each of these lines checks the chosen
  // type as well as the value.
  EXPECT_EQ(std::get<int32_t>(records[0]["Id"]), 7);
  EXPECT_EQ(std::get<std::string>(records[0]["Name"]), "Smith, John");  // one value despite the comma
  EXPECT_FLOAT_EQ(std::get<float>(records[0]["Score"]), 7.5f);
  EXPECT_EQ(std::get<std::string>(records[0]["Note"]), "abc");
  // Fewer fields than the header: only the first columns.
  EXPECT_EQ(records[1].size(), 2u);
  // After the C++ escapes the text holds two backslashes here, and neither is left in the value.
  EXPECT_EQ(std::get<std::string>(records[1]["Name"]), "Backslash");
  EXPECT_EQ(std::get<std::string>(records[2]["Name"]), "quoted");  // every quote at the ends goes
  EXPECT_EQ(std::get<int32_t>(records[2]["Score"]), -3);
  // The spaces around the 12 do not stop it from being read as an integer.
  EXPECT_EQ(std::get<int32_t>(records[2]["Note"]), 12);
}

TEST(CSVReaderTest, EdgeCases) {
  EXPECT_TRUE(CSVReader::ReadText("").empty());
  EXPECT_TRUE(CSVReader::ReadText("A,B,C").empty());  // header only
  EXPECT_TRUE(CSVReader::ReadText("A,B,C\n").empty());  // the empty last line is skipped
  // Header names are taken as split (not trimmed); a later column of the same name wins.
  auto records = CSVReader::ReadText("\"A\",B,B\n1,2,3\n");
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].count("\"A\""), 1u);
  EXPECT_EQ(std::get<int32_t>(records[0]["B"]), 3);
  // Numbers: 32-bit integers, then floats, then text.
  struct Case {
    std::string field;
    // Compared with the variant's index(), so these numbers must follow the order of its
    // alternatives.
    int kind;  // 0 int, 1 float, 2 string
  };
  // 2147483647 is the largest 32-bit integer, so one more falls through to float. A decimal comma
  // stays text here, although FloatUtils::Parse accepts it, and so does a number with letters
  // after it.
  for (const auto& c : std::vector<Case>{{"2147483647", 0}, {"2147483648", 1}, {"+5", 0}, {"1e3", 1},
                                         {"7.", 1}, {"7,5", 2}, {"", 2}, {"0x10", 2}, {"12abc", 2}}) {
    EXPECT_EQ(int(CSVReader::ParseValue(c.field).index()), c.kind) << c.field;
  }
}

TEST(CSVReaderTest, SplitsOnlyAtCommasOutsideQuotes) {
  // The expected parts keep their quotes, since SplitLine only cuts. Each trailing comma adds an
  // empty field, so "a,," has three.
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      {"a,b,c", {"a", "b", "c"}},
      {"a,\"b,c\",d", {"a", "\"b,c\"", "d"}},
      {"a,,", {"a", "", ""}},
      {"\"x\"\"y,z\",w", {"\"x\"\"y,z\"", "w"}},
      {"a,\"open,b", {"a,\"open", "b"}},  // an odd quote: the commas before it are inside
  };
  for (const auto& [line, expected] : cases) {
    EXPECT_EQ(CSVReader::SplitLine(line), expected) << line;
    // The same rule holds for lines too long for the regular expression.
    std::string pad(3000, 'p');
    // The padding has no comma or quote, so it joins the first field and leaves the rest alone:
    // "a,b,c" must give the padded "a", then "b" and "c".
    auto longParts = CSVReader::SplitLine(pad + line);
    auto expectedLong = expected;
    expectedLong[0] = pad + expectedLong[0];
    EXPECT_EQ(longParts, expectedLong) << line;
  }
}

TEST(CSVReaderTest, ReadsTextResources) {
  engine::Engine engine;
  auto records = CSVReader::Read("Localization/Terms");
  ASSERT_FALSE(records.empty());
  EXPECT_EQ(std::get<std::string>(records[0]["Key"]), "TovrikCore/Purchases/Completed");
  EXPECT_EQ(std::get<std::string>(records[0]["English"]), "Success!");
  // The missing table must give an empty list, not an exception. The console is silenced for this
  // lookup only and switched on again, because the setting is static and would outlast the test.
  engine::Log::SetConsoleEnabled(false);
  EXPECT_TRUE(CSVReader::Read("No/Such/Table").empty());
  engine::Log::SetConsoleEnabled(true);
}

TEST(FloatUtilsTest, ParsesEitherSeparatorAndRejectsMalformedNumbers) {
  EXPECT_FLOAT_EQ(FloatUtils::Parse("7.5"), 7.5f);
  EXPECT_FLOAT_EQ(FloatUtils::Parse("7,5"), 7.5f);
  EXPECT_FLOAT_EQ(FloatUtils::Parse(" -0,25 "), -0.25f);
  EXPECT_FLOAT_EQ(FloatUtils::Parse("1e3"), 1000.0f);
  // The whole string has to be a number: "7.5kg" throws instead of giving 7.5, and a point and a
  // comma together are refused.
  for (const char* bad : {"", "abc", "1.000,5", "7.5kg", ".", "-"})
    EXPECT_THROW(FloatUtils::Parse(bad), std::invalid_argument) << bad;
  // Well formed but above the largest float, about 3.4e38, hence a different exception type.
  EXPECT_THROW(FloatUtils::Parse("1e99"), std::out_of_range);
}

TEST(VectorUtilsTest, SegmentIntersections) {
  struct Case {
    glm::vec2 p1, p2, p3;
    glm::vec3 p4;
    bool hit;
    // Read only when a hit is expected, so the misses leave it empty.
    glm::vec2 point;
  };
  const std::vector<Case> cases = {
      {{0, 0}, {2, 2}, {0, 2}, {2, 0, 5}, true, {1, 1}},     // crossing (p4.z ignored)
      {{0, 0}, {1, 0}, {1, 0}, {1, 1, 0}, true, {1, 0}},     // touching at an end point
      {{0, 0}, {1, 0}, {0, 1}, {1, 1, 0}, false, {}},        // parallel
      {{0, 0}, {2, 0}, {1, 0}, {3, 0, 0}, false, {}},        // collinear
      {{0, 0}, {1, 0}, {2, -1}, {2, 1, 0}, false, {}},       // would cross beyond the first segment
  };
  for (const auto& c : cases) {
    // The collinear pair shares the stretch from x = 1 to x = 2, yet gives no result, as there is
    // no single point to return.
    auto hit = Vector2Utils::GetLineSegmentsIntersection(c.p1, c.p2, c.p3, c.p4);
    ASSERT_EQ(hit.has_value(), c.hit);
    if (hit) {
      EXPECT_NEAR(hit->x, c.point.x, 1e-6f);
      EXPECT_NEAR(hit->y, c.point.y, 1e-6f);
    }
  }
}

TEST(VectorUtilsTest, SignedAngleAndApproximately) {
  EXPECT_NEAR(Vector3Utils::AngleSigned({1, 0, 0}, {0, 1, 0}, {0, 0, 1}), 90.0f, 1e-4f);
  // The sign depends on the axis: turning from x to y is positive about +z and negative about -z.
  EXPECT_NEAR(Vector3Utils::AngleSigned({1, 0, 0}, {0, 1, 0}, {0, 0, -1}), -90.0f, 1e-4f);
  EXPECT_NEAR(Vector3Utils::AngleSigned({1, 0, 0}, {-1, 0, 0}, {0, 0, 1}), 180.0f, 1e-4f);
  // These points are about 0.14 apart in a straight line, more than the tolerance, but no single
  // component differs by more than 0.1. The tolerance is therefore not a limit on distance.
  EXPECT_TRUE(Vector3Utils::Approximately({1, 2, 3}, {1.1f, 1.9f, 3.0f}, 0.11f));
  EXPECT_FALSE(Vector3Utils::Approximately({1, 2, 3}, {1, 2, 3.2f}, 0.1f));
}

TEST(FakeUserNicksTest, ListsHaveTheirSizesAndDistinctNames) {
  // The lists are compared by index, so their order counts as well as their sizes.
  const std::vector<std::pair<std::string, size_t>> sizes = {{"en", 313}, {"ru", 90}, {"uk", 22}, {"zh", 100},
                                                             {"ja", 100}};
  const auto& lists = FakeUserNicks::ALL_LISTS();
  ASSERT_EQ(lists.size(), sizes.size());
  for (size_t i = 0; i < sizes.size(); ++i) {
    EXPECT_EQ(lists[i].first, sizes[i].first);
    const auto& names = *lists[i].second;
    EXPECT_EQ(names.size(), sizes[i].second) << lists[i].first;
    // A set drops duplicates, so equal sizes mean that no name occurs twice.
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size()) << lists[i].first;
    for (const auto& name : names) EXPECT_FALSE(name.empty());
  }
}

TEST(FakeUserNicksTest, RandomDraws) {
  engine::Random::InitState(42);
  int defaults = 0, english = 0;
  const auto& en = FakeUserNicks::EN_LIST;
  for (int i = 0; i < 2000; ++i) {
    std::string name = FakeUserNicks::GetRandom();
    // Six letters of "Player" and four digits make ten characters; the number is read from
    // position 6 and may be 1000 to 9998.
    if (name.rfind("Player", 0) == 0 && name.size() == 10) {
      int number = std::stoi(name.substr(6));
      EXPECT_GE(number, 1000);
      EXPECT_LT(number, 9999);
      ++defaults;
    } else {
      EXPECT_NE(std::find(en.begin(), en.end(), name), en.end()) << name;
      ++english;
    }
  }
  // About 200 of the 2000 draws should be default names; 140 to 260 are accepted.
  EXPECT_NEAR(defaults / 2000.0, 0.1, 0.03);

  int englishData = 0;
  for (int i = 0; i < 2000; ++i) {
    FakeUserData data = FakeUserData::GetRandom();
    const std::vector<std::string>* list = nullptr;
    // Country must be the code of one of the lists, and the name must come from that same list.
    for (auto& [code, names] : FakeUserNicks::ALL_LISTS())
      if (code == data.Country) list = names;
    ASSERT_NE(list, nullptr) << data.Country;
    EXPECT_NE(std::find(list->begin(), list->end(), data.Name), list->end());
    // Adds one for each English user. The expected share is 0.5 + 0.5 / 5 = 0.6, so 1120 to 1280
    // of 2000 pass.
    englishData += data.Country == "en";
  }
  // Half the draws are English outright, and a fifth of the rest draw English too.
  EXPECT_NEAR(englishData / 2000.0, 0.6, 0.04);
}

}  // namespace
