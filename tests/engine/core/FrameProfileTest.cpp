/*
 * Checks frame timing from two sides. Hand-made frames with known lengths test the summary's
 * arithmetic, and a running engine tests that frames are recorded only while a profile is
 * attached.
 */
#include <thread>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/FrameProfile.h"

namespace {

using engine::FrameProfile;
using engine::ProfileSection;

FrameProfile WithFrames(std::initializer_list<double> ms) {
  FrameProfile p;
  for (double m : ms) {
    p.BeginFrame();
    // Lengths are given in milliseconds but recorded in seconds, with half going to physics: 10
    // gives 0.005 s of a 0.010 s frame.
    p.AddSection(ProfileSection::Physics, m / 2000.0);
    p.EndFrame(m / 1000.0);
  }
  return p;
}

TEST(FrameProfileTest, SummaryGivesQuantilesWorstFrameAndShares) {
  auto s = WithFrames({1, 3, 2, 10, 4}).Summarize();
  EXPECT_EQ(s.frames, 5u);
  // Sorted, the frames are 1, 2, 3, 4, 10, so the middle one is 3.
  EXPECT_DOUBLE_EQ(s.medianMs, 3.0);
  EXPECT_DOUBLE_EQ(s.worstMs, 10.0);
  // A zero-based index in recording order: the 10 ms frame was the fourth.
  EXPECT_EQ(s.worstFrame, 3u);
  EXPECT_DOUBLE_EQ(s.p99Ms, 10.0);
  EXPECT_NEAR(s.meanMs, 4.0, 1e-9);
  // Half of every frame was physics; the rest is the components' (nothing else claimed it).
  EXPECT_NEAR(s.share[size_t(ProfileSection::Physics)], 0.5, 1e-9);
  EXPECT_NEAR(s.share[size_t(ProfileSection::Components)], 0.5, 1e-9);
  EXPECT_EQ(s.share[size_t(ProfileSection::Ui)], 0.0);
  EXPECT_EQ(FrameProfile{}.Summarize().frames, 0u);  // nothing recorded: no division by zero
}

TEST(FrameProfileTest, EngineTimesItsFramesAndPhaseSectionsWhileAttached) {
  engine::Engine engine;
  engine.AddPhaseCallback(engine::FramePhase::Render, 0, [] { std::this_thread::sleep_for(std::chrono::milliseconds(2)); },
                          ProfileSection::Ui);
  FrameProfile profile;
  // Frames run before attaching and after detaching must leave no trace, so 3 of the 7 are
  // recorded.
  engine.RunFrames(2);
  engine.SetProfile(&profile);
  engine.RunFrames(3);
  engine.SetProfile(nullptr);
  engine.RunFrames(2);
  ASSERT_EQ(profile.frames().size(), 3u);
  for (const auto& f : profile.frames()) {
    // sleep_for waits at least the time asked, so 2 ms is a firm lower bound.
    EXPECT_GE(f.sections[size_t(ProfileSection::Ui)], 0.002);
    double sum = 0;
    for (double s : f.sections) sum += s;
    EXPECT_NEAR(sum, f.seconds, 1e-9);
  }
}

}  // namespace
