/*
 * Checks the seeded random source: draws stay inside their ranges, and the same seed replays the
 * same draws. Both tests seed first, since the static calls share one state.
 */
#include <set>

#include <gtest/gtest.h>

#include "engine/core/Random.h"

namespace {

TEST(RandomTest, RangesHaveTheirDocumentedEnds) {
  engine::Random::InitState(3);
  std::set<int> ints;
  for (int i = 0; i < 2000; ++i) {
    int v = engine::Random::Range(2, 5);
    ASSERT_GE(v, 2);
    ASSERT_LT(v, 5);  // exclusive max
    ints.insert(v);
    float f = engine::Random::Range(-1.0f, 1.0f);
    ASSERT_GE(f, -1.0f);
    ASSERT_LE(f, 1.0f);
    float u = engine::Random::value();
    ASSERT_GE(u, 0.0f);
    ASSERT_LE(u, 1.0f);
    auto p = engine::Random::insideUnitSphere();
    ASSERT_LE(p.x * p.x + p.y * p.y + p.z * p.z, 1.0f);
  }
  // With a fixed seed and 2000 draws all three possible values turn up, so neither end is cut off.
  EXPECT_EQ(ints, (std::set<int>{2, 3, 4}));
  EXPECT_EQ(engine::Random::Range(7, 7), 7);  // empty range
  // A max below min also yields min.
  EXPECT_EQ(engine::Random::Range(7, 3), 7);
}

TEST(RandomTest, ReseedingRepeatsTheSequence) {
  engine::Random::InitState(42);
  std::vector<int> first;
  for (int i = 0; i < 10; ++i) first.push_back(engine::Random::Range(0, 1000));
  engine::Random::InitState(42);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(engine::Random::Range(0, 1000), first[i]);
}

}  // namespace
