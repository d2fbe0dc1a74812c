// The automatic tier choice (frame costs fed by hand) and the tier table it steps through.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/platform/AutoQuality.h"
#include "engine/platform/Quality.h"
#include "engine/render/RenderTier.h"

using namespace engine;
using platform::AutoQuality;
using platform::Quality;

namespace {

constexpr double BUDGET = 0.015;

// Feeds the frames skipped after a change and one whole window, `slow` of them over the budget.
bool FeedWindow(AutoQuality& chooser, int slow) {
  bool changed = false;
  for (int i = 0; i < AutoQuality::SKIP_AFTER_CHANGE; ++i) changed |= chooser.AddFrame(1.0);  // ignored
  for (int i = 0; i < AutoQuality::WINDOW; ++i) changed |= chooser.AddFrame(i < slow ? 0.030 : 0.010);
  return changed;
}

TEST(AutoQualityTest, StepsDownFromTheTopUntilAWindowFitsAndCapsTheAdaptiveController) {
  Engine engine;
  Quality& quality = engine.Service<Quality>();
  AutoQuality chooser(quality, BUDGET);
  int top = Quality::levelCount() - 1;
  EXPECT_EQ(quality.level(), top);
  EXPECT_TRUE(FeedWindow(chooser, AutoQuality::WINDOW));  // all slow
  EXPECT_EQ(quality.level(), top - 1);
  EXPECT_TRUE(FeedWindow(chooser, 10));  // one frame in six slow: the 95th percentile is over
  EXPECT_EQ(quality.level(), top - 2);
  EXPECT_FALSE(chooser.settled());
  EXPECT_FALSE(FeedWindow(chooser, 2));  // a few slow frames (a scene load) are within the 5 %
  EXPECT_TRUE(chooser.settled());
  EXPECT_EQ(quality.level(), top - 2);
  // The adaptive controller steps up with the frame rate; it stops at what the machine held.
  quality.IncreaseLevel();
  EXPECT_EQ(quality.level(), top - 2);
  quality.DecreaseLevel();
  EXPECT_EQ(quality.level(), top - 3);
  quality.IncreaseLevel();
  EXPECT_EQ(quality.level(), top - 2);
}

TEST(AutoQualityTest, StopsAtTheLowestLevelOnAMachineThatHoldsNone) {
  Engine engine;
  Quality& quality = engine.Service<Quality>();
  AutoQuality chooser(quality, BUDGET);
  for (int i = 0; i < Quality::levelCount() + 2; ++i) FeedWindow(chooser, AutoQuality::WINDOW);
  EXPECT_EQ(quality.level(), 0);
  EXPECT_TRUE(chooser.settled());
  EXPECT_GT(chooser.lastP95(), BUDGET);
}

// Windows of frames that all cost the same, from a start level: the level after each window.
struct ClimbCase {
  const char* name;
  int start;
  std::vector<double> windows;  // one cost per window, in seconds (budget 15 ms, room to spare under 10 ms)
  std::vector<int> levels;      // the level after each window
  int chosen;                   // what the next session starts at
};

class AutoQualityClimbTest : public ::testing::TestWithParam<ClimbCase> {};

TEST_P(AutoQualityClimbTest, StepsUpWithRoomToSpareButNeverBackToALevelThatFailed) {
  const ClimbCase& c = GetParam();
  Engine engine;
  Quality& quality = engine.Service<Quality>();
  AutoQuality chooser(quality, BUDGET, c.start);
  ASSERT_EQ(c.windows.size(), c.levels.size());
  bool changed = true;
  for (size_t i = 0; i < c.windows.size(); ++i) {
    if (changed)
      for (int f = 0; f < AutoQuality::SKIP_AFTER_CHANGE; ++f) chooser.AddFrame(1.0);  // ignored after a change
    changed = false;
    for (int f = 0; f < AutoQuality::WINDOW; ++f) changed |= chooser.AddFrame(c.windows[i]);
    EXPECT_EQ(quality.level(), c.levels[i]) << "after window " << i;
    EXPECT_EQ(quality.ceiling(), c.levels[i]) << "after window " << i;  // the adaptive controller stays below
  }
  EXPECT_EQ(chooser.chosenLevel(), c.chosen);
}

const int TOP = Quality::levelCount() - 1;

INSTANTIATE_TEST_SUITE_P(
    Windows, AutoQualityClimbTest,
    ::testing::Values(
        // A remembered low level on a machine that holds everything climbs to the top and stays there.
        ClimbCase{"ClimbsToTheTop", 0, std::vector<double>(size_t(TOP) + 2, 0.005),
                  [] {
                    std::vector<int> levels;
                    for (int l = 1; l <= TOP + 2; ++l) levels.push_back(std::min(l, TOP));
                    return levels;
                  }(),
                  TOP},
        // Room at 1 and 2, level 3 over budget: back to 2, and plenty of room there never tries 3 again.
        ClimbCase{"FailedLevelIsNotTriedAgain", 1, {0.005, 0.005, 0.030, 0.005, 0.005}, {2, 3, 2, 2, 2}, 2},
        // Within the budget but without room to spare: no step up.
        ClimbCase{"NoRoomStaysPut", 2, {0.012, 0.012}, {2, 2}, 2},
        // A step up not yet proven by a window is not what the next session starts at.
        ClimbCase{"UnprovenStepUpIsNotChosen", 2, {0.005}, {3}, 2},
        // Over budget from the start: down one level a window, chosen is where the last step went.
        ClimbCase{"StepsDownFromARememberedLevel", 4, {0.030, 0.030}, {3, 2}, 2},
        // A start outside the levels is clamped.
        ClimbCase{"StartClamped", 99, {0.012}, {TOP}, TOP}),
    [](const ::testing::TestParamInfo<ClimbCase>& info) { return std::string(info.param.name); });

TEST(RenderTierTest, CostsFallWithTheLevelAndStayWithinTheCaps) {
  int previousCost = 1 << 30;
  for (int level = Quality::levelCount() - 1; level >= 0; --level) {
    RenderTier tier = RenderTier::ForLevel(level, 4, 2048);
    SCOPED_TRACE(level);
    EXPECT_LE(tier.msaaSamples, 4);
    EXPECT_LE(tier.shadowMapSize, 4096);
    int cost = (tier.msaaSamples + 1) * 100000 + tier.shadowMapSize * 10 + tier.shadowTaps;
    EXPECT_LE(cost, previousCost);
    previousCost = cost;
  }
  // The default level is the look the levels were made with: 4x multisampling, the scene's full shadow
  // map, 9 taps; the lowest draws no shadows at all.
  RenderTier high = RenderTier::ForLevel(Quality::DEFAULT_LEVEL, 4, 2048);
  EXPECT_EQ(high.msaaSamples, 4);
  EXPECT_EQ(high.shadowMapSize, 2048);
  EXPECT_EQ(high.shadowTaps, 9);
  EXPECT_EQ(RenderTier::ForLevel(0, 4, 2048).shadowMapSize, 0);
  EXPECT_EQ(RenderTier::ForLevel(-3, 4, 2048).shadowMapSize, 0);  // clamped
  EXPECT_EQ(RenderTier::ForLevel(99, 0, 2048).msaaSamples, 0);    // a window without multisampling
}

}  // namespace
