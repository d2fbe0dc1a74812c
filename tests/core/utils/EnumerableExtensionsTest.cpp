/*
 * Checks that Shuffle yields the elements of a vector in random order, draws a new order each time
 * the result is enumerated, and checks its arguments at once. Take turns a sequence into a vector
 * so that orders can be compared.
 */
#include <algorithm>
#include <set>

#include <gtest/gtest.h>

#include "core/utils/EnumerableExtensions.h"

namespace {

using ru::tovrik::core::Utils::EnumerableExtensions;

// The limit ends the loop even if a sequence never does.
std::vector<int> Take(const auto& sequence, size_t limit = 1000) {
  std::vector<int> out;
  for (int v : sequence) {
    if (out.size() == limit) break;
    out.push_back(v);
  }
  return out;
}

TEST(ShuffleTest, YieldsAPermutationAndANewOneEachEnumeration) {
  std::vector<int> source{1, 2, 3, 4, 5, 6, 7, 8};
  engine::Rng rng(7);
  auto shuffled = EnumerableExtensions::Shuffle(&source, &rng);
  // Orders may repeat by chance, so only two different ones among five are required.
  std::set<std::vector<int>> seen;
  for (int i = 0; i < 5; ++i) {
    auto order = Take(shuffled);
    auto sorted = order;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, source);
    seen.insert(order);
  }
  EXPECT_GT(seen.size(), 1u);
  EXPECT_EQ(source, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));  // the source is never touched
}

TEST(ShuffleTest, EmptyAndSingleSequences) {
  engine::Rng rng(1);
  std::vector<int> empty, one{42};
  EXPECT_TRUE(Take(EnumerableExtensions::Shuffle(&empty, &rng)).empty());
  EXPECT_EQ(Take(EnumerableExtensions::Shuffle(&one, &rng)), (std::vector<int>{42}));
  EXPECT_EQ(Take(EnumerableExtensions::Shuffle(&one)), (std::vector<int>{42}));
}

TEST(ShuffleTest, ArgumentsAreCheckedAtCallTime) {
  engine::Rng rng(1);
  std::vector<int> source{1};
  try {
    // nullptr gives no element type to deduce, hence the explicit int. Nothing is enumerated, so a
    // check delayed until then would reach FAIL.
    EnumerableExtensions::Shuffle<int>(nullptr, &rng);
    FAIL();
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "source");
  }
  try {
    EnumerableExtensions::Shuffle<int>(&source, nullptr);
    FAIL();
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "rng");
  }
}

TEST(ShuffleTest, SameSeedSameOrder) {
  std::vector<int> source{1, 2, 3, 4, 5, 6, 7, 8, 9};
  engine::Rng a(99), b(99);
  // Two generators are needed, as a shared one would have moved on before the second shuffle.
  EXPECT_EQ(Take(EnumerableExtensions::Shuffle(&source, &a)), Take(EnumerableExtensions::Shuffle(&source, &b)));
}

}  // namespace
