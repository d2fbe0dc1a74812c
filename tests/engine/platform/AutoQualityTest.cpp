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

// A frame of 16.7 ms: the budget is 15 ms, room to spare under 9 ms, clear room under 5.25 ms.
constexpr double FRAME = 0.015 / AutoQuality::BUDGET_SHARE;
const int TOP = Quality::levelCount() - 1;

// Feeds one whole window at one cost; after a change of level the skipped frames come first, at a cost
// that would fail any window if they counted.
bool FeedWindow(AutoQuality& chooser, double cost, bool afterChange) {
  if (afterChange) {
    for (int i = 0; i < AutoQuality::MIN_SKIP; ++i) EXPECT_FALSE(chooser.AddFrame(1.0));
  }
  bool changed = false;
  for (int judged = chooser.windowsJudged(); chooser.windowsJudged() == judged;) changed |= chooser.AddFrame(cost);
  return changed;
}

// A run of windows at one cost and the level after the last of them.
struct Run {
  double cost;
  int windows;
  int level;
};

struct ChoiceCase {
  const char* name;
  AutoQuality::Memory start;
  std::vector<Run> runs;
  AutoQuality::Memory end;  // what the next session starts from
};

class AutoQualityChoiceTest : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(AutoQualityChoiceTest, MovesTheLevelByItsWindows) {
  const ChoiceCase& c = GetParam();
  Engine engine;
  Quality& quality = engine.Service<Quality>();
  AutoQuality chooser(quality, FRAME, c.start);
  bool changed = true;
  for (size_t r = 0; r < c.runs.size(); ++r) {
    for (int w = 0; w < c.runs[r].windows; ++w) changed = FeedWindow(chooser, c.runs[r].cost, changed);
    EXPECT_EQ(quality.level(), c.runs[r].level) << "after run " << r;
    EXPECT_EQ(quality.ceiling(), c.runs[r].level) << "after run " << r;  // the adaptive controller stays below
  }
  EXPECT_EQ(chooser.memory().level, c.end.level);
  EXPECT_EQ(chooser.memory().heldBack, c.end.heldBack);
}

constexpr int FIRST = AutoQuality::FIRST_START_LEVEL;
constexpr int RETRY = AutoQuality::RETRY_WINDOWS;

INSTANTIATE_TEST_SUITE_P(
    Windows, AutoQualityChoiceTest,
    ::testing::Values(
        // A first start begins low; a strong machine climbs one level a window to the top and stays.
        ChoiceCase{"FirstStartClimbsALevelAWindow", {-1, -1}, {{0.004, 1, FIRST + 1}, {0.004, TOP, TOP}}, {TOP, -1}},
        // A first start that measured nothing leaves nothing to remember.
        ChoiceCase{"FirstStartWithoutAWindow", {-1, -1}, {{0.004, 0, FIRST}}, {-1, -1}},
        // Some room (under 0.6 of the budget) takes two windows in a row per step.
        ChoiceCase{"RoomTakesTwoWindows", {1, -1}, {{0.008, 1, 1}, {0.008, 1, 2}, {0.008, 1, 2}, {0.008, 1, 3}}, {2, -1}},
        // A window without room breaks the streak.
        ChoiceCase{"StreakBroken", {1, -1}, {{0.008, 1, 1}, {0.012, 1, 1}, {0.008, 1, 1}, {0.008, 1, 2}}, {1, -1}},
        // Within the budget but without room: no step up.
        ChoiceCase{"NoRoomStaysPut", {2, -1}, {{0.012, 5, 2}}, {2, -1}},
        // A step up not yet proven by a window is not what the next session starts at.
        ChoiceCase{"UnprovenStepUpIsNotChosen", {2, -1}, {{0.004, 1, 3}}, {2, -1}},
        // Frames dropped: one level down, and that level is held back (plenty of room is not enough).
        ChoiceCase{"OverTheFrameHoldsTheLevelBack", {3, -1}, {{0.020, 1, 2}, {0.004, 20, 2}}, {2, 3}},
        // Over the budget but within the frame: forgiven once, down at the second window in a row.
        ChoiceCase{"OneTightWindowIsForgiven", {2, -1}, {{0.016, 1, 2}, {0.012, 1, 2}, {0.016, 1, 2}}, {2, -1}},
        ChoiceCase{"TwoTightWindowsStepDown", {2, -1}, {{0.016, 1, 2}, {0.016, 1, 1}}, {1, 2}},
        // Far over budget (more than twice): two levels at once.
        ChoiceCase{"FarOverBudgetStepsTwo", {4, -1}, {{0.040, 1, 2}, {0.040, 1, 0}, {0.040, 2, 0}}, {0, 2}},
        // The borderline low level of a software rasteriser: tried once, failed, and then left alone.
        ChoiceCase{"NoFlipFlop", {0, -1}, {{0.008, 2, 1}, {0.0153, 2, 0}, {0.008, RETRY - 1, 0}}, {0, 1}},
        // A level held back by the last session is not tried until a long spell of room...
        ChoiceCase{"HeldBackFromTheLastSession", {0, 1}, {{0.008, RETRY - 1, 0}}, {0, 1}},
        // ...after which it is tried again; holding a window there clears it and the climb goes on.
        ChoiceCase{"RetriedAfterALongSpellOfRoom", {0, 1}, {{0.008, RETRY, 1}, {0.008, 1, 1}, {0.008, 1, 2}}, {1, -1}},
        // A retry that fails again waits twice as long for the next.
        ChoiceCase{"FailedRetryWaitsTwiceAsLong",
                   {0, 1},
                   {{0.008, RETRY, 1}, {0.020, 1, 0}, {0.008, 2 * RETRY - 1, 0}, {0.008, 1, 1}},
                   {0, 1}},
        // The lowest level over budget stays (nothing cheaper to go to).
        ChoiceCase{"LowestOverBudgetStays", {0, -1}, {{0.030, 3, 0}}, {0, -1}},
        // Remembered levels outside the range are clamped; a held-back level at or below the start is void.
        ChoiceCase{"StartClamped", {99, -1}, {{0.012, 1, TOP}}, {TOP, -1}},
        ChoiceCase{"HeldBackBelowTheStartIgnored", {2, 1}, {{0.008, 2, 3}}, {2, -1}}),
    [](const ::testing::TestParamInfo<ChoiceCase>& info) { return std::string(info.param.name); });

TEST(AutoQualityTest, AFewSlowFramesAndAScenesFirstFramesDoNotCount) {
  Engine engine;
  Quality& quality = engine.Service<Quality>();
  AutoQuality chooser(quality, FRAME, {2, -1});
  for (int i = 0; i < AutoQuality::SKIP_AFTER_CHANGE; ++i) chooser.AddFrame(0.012);
  // Two slow frames in a window (a hitch) are within the 5 % the 95th percentile leaves out.
  for (int i = 0; i < AutoQuality::WINDOW; ++i) EXPECT_FALSE(chooser.AddFrame(i < 2 ? 0.050 : 0.012));
  EXPECT_EQ(chooser.windowsJudged(), 1);
  EXPECT_TRUE(chooser.settled());
  // A scene loads part-way through a window: what came before and its first (slow) frames are dropped.
  for (int i = 0; i < AutoQuality::MIN_WINDOW - 1; ++i) chooser.AddFrame(0.050);
  chooser.Restart();
  for (int i = 0; i < AutoQuality::MIN_SKIP; ++i) chooser.AddFrame(1.0);
  for (int i = 0; i < AutoQuality::WINDOW; ++i) EXPECT_FALSE(chooser.AddFrame(0.012));
  EXPECT_EQ(chooser.windowsJudged(), 2);
  EXPECT_EQ(quality.level(), 2);
  EXPECT_NEAR(chooser.lastP95(), 0.012, 1e-9);
}

TEST(AutoQualityTest, AWindowOfSlowFramesEndsAfterAboutASecond) {
  Engine engine;
  Quality& quality = engine.Service<Quality>();
  AutoQuality chooser(quality, FRAME, {3, -1});
  int frames = 0;
  while (quality.level() == 3 && frames < 200) {
    chooser.AddFrame(0.150);
    ++frames;
  }
  // Two levels down (over twice the budget) after about 2 s of such frames, not the 12 s of 80 frames.
  EXPECT_EQ(quality.level(), 1);
  EXPECT_EQ(frames, AutoQuality::MIN_SKIP + AutoQuality::MIN_WINDOW);
}

TEST(AutoQualityTest, TheAdaptiveControllerCannotRaiseTheLevelPastTheChoice) {
  Engine engine;
  Quality& quality = engine.Service<Quality>();
  AutoQuality chooser(quality, FRAME, {3, -1});
  FeedWindow(chooser, 0.020, true);
  ASSERT_EQ(quality.level(), 2);
  quality.IncreaseLevel();
  EXPECT_EQ(quality.level(), 2);
  quality.DecreaseLevel();
  EXPECT_EQ(quality.level(), 1);
  quality.IncreaseLevel();
  EXPECT_EQ(quality.level(), 2);
}

// A software rasteriser's first start begins at the lowest level and climbs while frames have room; a
// remembered level still wins over where a first start would begin.
TEST(AutoQualityTest, SoftwareFirstStartBeginsAtTheLowestLevel) {
  Engine engine;
  Quality& quality = engine.Service<Quality>();
  {
    AutoQuality chooser(quality, FRAME, {}, AutoQuality::SOFTWARE_FIRST_START_LEVEL);
    EXPECT_EQ(quality.level(), 0);
    bool changed = true;
    for (int w = 0; w < AutoQuality::ROOM_WINDOWS; ++w) changed = FeedWindow(chooser, 0.008, changed);
    EXPECT_EQ(quality.level(), 1);
  }
  AutoQuality remembered(quality, FRAME, {3, -1}, AutoQuality::SOFTWARE_FIRST_START_LEVEL);
  EXPECT_EQ(quality.level(), 3);
  AutoQuality outOfRange(quality, FRAME, {}, 99);
  EXPECT_EQ(quality.level(), TOP);
}

TEST(RenderTierTest, SoftwareRasterisersAreToldFromGpus) {
  for (const char* software : {"llvmpipe (LLVM 15.0.6, 256 bits)", "softpipe", "Google SwiftShader",
                               "Software Rasterizer"})
    EXPECT_TRUE(IsSoftwareRasteriser(software)) << software;
  for (const char* gpu : {"Mali-G52", "Adreno (TM) 610", "AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6)",
                          "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", ""})
    EXPECT_FALSE(IsSoftwareRasteriser(gpu)) << gpu;
}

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
  // The default level is the look the levels were made with: 4x multisampling, 9 taps, half the scene's
  // shadow map (the full map from the level above); the lowest draws no shadows at all.
  RenderTier high = RenderTier::ForLevel(Quality::DEFAULT_LEVEL, 4, 2048);
  EXPECT_EQ(high.msaaSamples, 4);
  EXPECT_EQ(high.shadowMapSize, 1024);
  EXPECT_EQ(RenderTier::ForLevel(Quality::DEFAULT_LEVEL + 1, 4, 2048).shadowMapSize, 2048);
  EXPECT_EQ(high.shadowTaps, 9);
  EXPECT_EQ(RenderTier::ForLevel(0, 4, 2048).shadowMapSize, 0);
  EXPECT_EQ(RenderTier::ForLevel(-3, 4, 2048).shadowMapSize, 0);  // clamped
  EXPECT_EQ(RenderTier::ForLevel(99, 0, 2048).msaaSamples, 0);    // a window without multisampling
}

}  // namespace
