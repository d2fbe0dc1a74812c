/*
 * Tests how a level index becomes a level record and how a level is recognised as a bonus level.
 * Indexes inside the authored list return the authored record; later ones return copies, replayed
 * in cycles that use each permitted level once. Bonus detection reads the level template's JSON,
 * first with plain nodes, then with nodes that refer to other templates. The last test runs both
 * over the shipped static data, while the earlier ones build their levels in memory.
 */
#include <set>

#include <gtest/gtest.h>

#include "engine/assets/Resources.h"
#include "engine/core/Random.h"
#include "engine/json/Json.h"
#include "game/data/GameStaticDataContainer.h"
#include "tests/support/TestSupport.h"

namespace {

using ru::tovrik::game::Data::GameStaticDataContainer;
using ru::tovrik::game::Data::LevelStaticData;

// Wraps a JSON node description in a prefab, which is all that Bonus() needs: nothing is
// instantiated.
std::shared_ptr<engine::Prefab> Template(const char* description) {
  auto prefab = std::make_shared<engine::Prefab>();
  prefab->root = engine::Json::parse(description);
  return prefab;
}

// Holds a static data container filled by hand and captures the log, so that a lookup that fails
// can be checked for its message as well as its null result.
class LevelLookupTest : public ::testing::Test {
 protected:
  // Replaces the list with Level1 to LevelN, so a test may call it again for a new setup.
  // Exclusions are 1-based level numbers while lookups take 0-based indexes: excluding 1 concerns
  // the record at index 0. Leaving the argument out clears earlier exclusions.
  void Authored(int count, std::vector<int> excluded = {}) {
    data.Levels.clear();
    for (int i = 0; i < count; ++i) {
      auto level = std::make_shared<LevelStaticData>();
      level->Ident = "Level" + std::to_string(i + 1);
      level->Type = "Levels";
      data.Levels.push_back(level);
    }
    data.GameParams.ExcludedLevelIndexesFromReuse = std::move(excluded);
  }
  // The 1-based number of the authored level a record copies.
  int Number(const std::shared_ptr<LevelStaticData>& level) { return std::stoi(level->Ident.substr(5)); }
  GameStaticDataContainer data;
  tests::LogCapture log;
};

TEST_F(LevelLookupTest, AuthoredLevelsThenOneCycleOfEveryLevel) {
  Authored(10);
  auto tenth = data.GetLevelByIndex(9);
  EXPECT_EQ(tenth, data.Levels[9]);  // the authored record itself
  EXPECT_EQ(tenth->Index, 9);
  std::set<int> cycle;
  std::vector<int> order;
  // Ten authored levels fill indexes 0 to 9, so 10 to 19 are exactly one replay cycle.
  for (int index = 10; index < 20; ++index) {
    auto level = data.GetLevelByIndex(index);
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->Index, index);
    // The replay carries its own Index, so writing it into the authored record would damage that
    // record for lookups in the authored range.
    EXPECT_NE(level, data.Levels[size_t(Number(level) - 1)]);  // a copy
    cycle.insert(Number(level));
    order.push_back(Number(level));
  }
  EXPECT_EQ(cycle.size(), 10u);
  // The same index always gives the same level, whatever was asked in between.
  engine::Random::InitState(12345);
  for (int index = 19; index >= 10; --index) EXPECT_EQ(Number(data.GetLevelByIndex(index)), order[size_t(index - 10)]);
  // The next cycle is another full round.
  std::set<int> next;
  for (int index = 20; index < 30; ++index) next.insert(Number(data.GetLevelByIndex(index)));
  EXPECT_EQ(next.size(), 10u);
}

TEST_F(LevelLookupTest, ExcludedLevelsAreOnlyPlayedAtTheirAuthoredPlace) {
  Authored(10, {1, 2});
  // Ten levels less two exclusions leave cycles of eight, starting at 10, 18 and 26; the last
  // start, 1002, is far out in the sequence. Eight distinct numbers, none below 3, can only be
  // levels 3 to 10.
  for (int start : {10, 18, 26, 10 + 8 * 124}) {  // cycle starts
    std::set<int> cycle;
    for (int index = start; index < start + 8; ++index) {
      int number = Number(data.GetLevelByIndex(index));
      EXPECT_GE(number, 3) << index;
      cycle.insert(number);
    }
    EXPECT_EQ(cycle.size(), 8u) << start;
  }
  // Exclusion applies to replays only, so both levels still appear at their authored indexes.
  EXPECT_EQ(Number(data.GetLevelByIndex(0)), 1);
  EXPECT_EQ(Number(data.GetLevelByIndex(1)), 2);
}

TEST_F(LevelLookupTest, GetLevelsGivesConsecutiveIndexes) {
  Authored(10);
  // The arguments are the first index and the number of levels, so this covers indexes 11 to 21.
  auto levels = data.GetLevels(11, 11);
  ASSERT_EQ(levels.size(), 11u);
  for (int i = 0; i < 11; ++i) EXPECT_EQ(levels[size_t(i)]->Index, 11 + i);
  // Covers indexes 5 to 15: entry 4 is index 9, the last authored level, and entry 5 is index 10,
  // the first replay.
  auto page = data.GetLevels(5, 11);  // crosses the end of the authored list
  EXPECT_EQ(page[4], data.Levels[9]);
  EXPECT_EQ(page[5]->Index, 10);
}

TEST_F(LevelLookupTest, DataThatLeavesNothingToReplayIsAnErrorNotACrash) {
  Authored(0);
  EXPECT_EQ(data.GetLevelByIndex(0), nullptr);
  // With both levels excluded, index 1 still finds its authored record, but index 2 has no level
  // left to replay and gives null.
  Authored(2, {1, 2});
  EXPECT_EQ(data.GetLevelByIndex(1), data.Levels[1]);
  EXPECT_EQ(data.GetLevelByIndex(2), nullptr);
  // Exclusions naming no level: the cycle is held to the reusable levels.
  Authored(3, {7, 8});
  // Two exclusions taken off three levels would suggest a cycle of one, yet neither names an
  // existing level, so all three stay available.
  for (int index = 3; index < 20; ++index) EXPECT_NE(data.GetLevelByIndex(index), nullptr);
  // A negative index falls back to the first level.
  EXPECT_EQ(data.GetLevelByIndex(-4), data.Levels[0]);
  EXPECT_TRUE(log.Contains("nothing to replay"));
}

TEST_F(LevelLookupTest, BonusMeansAnActiveSkinBearerInTheTemplate) {
  struct Case {
    const char* what;
    const char* root;
    bool bonus;
  };
  // A level counts as bonus when a Character component has IsSkin set without IsEnemy, at any
  // depth including the root, and no node above it is inactive.
  const Case cases[] = {
      {"skin bearer deep inside",
       R"({"name":"Level","children":[{"name":"Figures","children":[{"name":"Bearer","components":[{"type":"Character","IsSkin":true}]}]}]})",
       true},
      {"hero only", R"({"name":"Level","children":[{"name":"Hero","components":[{"type":"Character","IsSkin":false}]}]})",
       false},
      {"skin enemy", R"({"name":"Level","children":[{"name":"E","components":[{"type":"Character","IsSkin":true,"IsEnemy":true}]}]})",
       false},
      {"inactive parent",
       R"({"name":"Level","children":[{"name":"Off","active":false,"children":[{"name":"Bearer","components":[{"type":"Character","IsSkin":true}]}]}]})",
       false},
      {"on the root", R"({"name":"Level","components":[{"type":"Rigidbody"},{"type":"Character","IsSkin":true}]})", true},
      {"no template", nullptr, false},
  };
  for (const auto& c : cases) {
    LevelStaticData level;
    // The case without a root leaves the template null, which must answer false.
    if (c.root) level.LevelTemplate = Template(c.root);
    EXPECT_EQ(level.Bonus(), c.bonus) << c.what;
    // A replayed level is a copy, so a clone has to give the same answer as its source.
    EXPECT_EQ(level.Clone()->Bonus(), c.bonus) << c.what;
  }
}

}  // namespace

namespace {

// Skin bearers placed as instances of the shipped figure template.
class BonusWithTemplatesTest : public tests::EngineTest {};

TEST_F(BonusWithTemplatesTest, InstancesOfTemplatesAreLookedInto) {
  struct Case {
    const char* what;
    const char* root;
    bool bonus;
  };
  // A node may name a template and add components or patch the template's children. Both additions
  // count, and a node's own components still count when its template cannot be found.
  const Case cases[] = {
      {"bearer made from the figure template",
       R"({"name":"Level","children":[{"name":"Bearer","prefab":"Prefabs/Characters/Character",)"
       R"("components":[{"type":"Character","IsSkin":true}]}]})",
       true},
      {"the same, switched off",
       R"({"name":"Level","children":[{"name":"Bearer","prefab":"Prefabs/Characters/Character","active":false,)"
       R"("components":[{"type":"Character","IsSkin":true}]}]})",
       false},
      {"a hero from the template",
       R"({"name":"Level","children":[{"name":"Hero","prefab":"Prefabs/Characters/Character",)"
       R"("components":[{"type":"Character"}]}]})",
       false},
      {"a bearer in a nested template's patched child",
       R"({"name":"Level","children":[{"name":"Group","prefab":"Prefabs/Characters/Character",)"
       R"("patch":{"Ragdoll":{"components":[{"type":"Character","IsSkin":true}]}}}]})",
       true},
      {"a template that does not exist",
       R"({"name":"Level","children":[{"name":"X","prefab":"Prefabs/NoSuchThing","components":[{"type":"Character","IsSkin":true}]}]})",
       true},
  };
  for (const auto& c : cases) {
    LevelStaticData level;
    level.LevelTemplate = Template(c.root);
    EXPECT_EQ(level.Bonus(), c.bonus) << c.what;
  }
}

}  // namespace

namespace {

// The shipped level list: bonus levels are found, and replays never bring back excluded levels.
class ShippedLevelsTest : public tests::EngineTest {};

TEST_F(ShippedLevelsTest, BonusLevelsAndReplaysOverTheShippedList) {
  auto data = engine->resources().Load<GameStaticDataContainer>("StaticData");
  ASSERT_NE(data, nullptr) << engine->resources().lastError();
  ASSERT_FALSE(data->Levels.empty());
  int bonus = 0;
  for (const auto& level : data->Levels) {
    ASSERT_NE(level->LevelTemplate, nullptr) << level->Ident;
    bonus += level->Bonus() ? 1 : 0;
  }
  // With the next check this demands some bonus levels but not only those, so an answer that is
  // the same for every level fails.
  EXPECT_GT(bonus, 0);
  EXPECT_LT(bonus, int(data->Levels.size()));
  const auto& excluded = data->GameParams.ExcludedLevelIndexesFromReuse;
  const int n = int(data->Levels.size());
  // Runs through three replay cycles, each as long as the list less its exclusions; 10 levels with
  // 2 excluded would give 24 indexes.
  for (int index = n; index < n + 3 * (n - int(excluded.size())); ++index) {
    auto level = data->GetLevelByIndex(index);
    ASSERT_NE(level, nullptr);
    // Replays are copies, so comparing record pointers would prove nothing; the shared template
    // identifies the source level. The 1-based number becomes an index by subtracting 1.
    for (int number : excluded) EXPECT_NE(level->LevelTemplate, data->Levels[size_t(number - 1)]->LevelTemplate) << index;
  }
}

}  // namespace
