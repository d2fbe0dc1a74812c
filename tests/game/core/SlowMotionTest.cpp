// Slow motion: clock tweens, the physics step in proportion, and the engine's steps at low speeds.
#include <gtest/gtest.h>

#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "game/core/SlowMotionManager.h"
#include "game/core/SlowmoToggler.h"
#include "tests/support/TestSupport.h"

using namespace ru::tovrik::game;

namespace {

// Counts fixed steps.
class StepCounter : public engine::Behaviour {
 public:
  int steps = 0;
  void FixedUpdate() override { ++steps; }
};

}  // namespace

// Puts the manager, the toggler and the step counter on one node. The tests read the engine's
// global clock, and Seconds() counts real time, which goes on while game time is slowed or
// stopped.
class SlowMotionTest : public tests::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::Node* node = engine::Node::Create("Slowmo");
    manager = node->AddComponent<SlowMotionManager>();
    toggler = node->AddComponent<SlowmoToggler>();
    counter = node->AddComponent<StepCounter>();
    // Gives the components their first frame before a test calls them.
    Frames(1);
  }
  SlowMotionManager* manager = nullptr;
  SlowmoToggler* toggler = nullptr;
  StepCounter* counter = nullptr;
};

TEST_F(SlowMotionTest, EnableSlowMotionEasesClockAndStepTogether) {
  ASSERT_FLOAT_EQ(manager->defaultFixedDeltaTime(), 0.02f);
  manager->EnableSlowMotion(0.5f);
  // Half of the 0.5 s tween, so the clock must be between 1 and the target 0.05. The 0.4 s below
  // then runs past its end.
  Seconds(0.25);
  float midway = engine::Time::timeScale();
  EXPECT_LT(midway, 1.0f);
  EXPECT_GT(midway, 0.05f);
  EXPECT_NEAR(engine::Time::fixedDeltaTime(), 0.02f * midway, 1e-5f);
  Seconds(0.4);
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.05f);
  EXPECT_NEAR(engine::Time::fixedDeltaTime(), 0.001f, 1e-6f);
  // At 5 % speed the physics still steps about as often per real second as at full speed.
  int before = counter->steps;
  Seconds(1.0);
  // One real second is 0.05 s of game time, and with a step of 0.001 that makes 50 steps, the same
  // as 1 / 0.02 at full speed.
  EXPECT_NEAR(counter->steps - before, 50, 2);
  // Asking again for the speed the clock has does nothing.
  manager->EnableSlowMotion(0.5f);
  EXPECT_FALSE(manager->isTweening());
}

TEST_F(SlowMotionTest, FullStopStopsTheClockWithoutHangingAndComesBack) {
  manager->FullStop(0.3f);
  Seconds(0.5);
  EXPECT_EQ(engine::Time::timeScale(), 0.0f);
  int before = counter->steps;
  double gameTime = engine::Time::timeAsDouble();
  // Frames still run at speed zero, but neither the step count nor the game time may move.
  Frames(30);
  EXPECT_EQ(counter->steps, before);
  EXPECT_EQ(engine::Time::timeAsDouble(), gameTime);
  manager->DisableSlowMotion(0.3f);
  Seconds(0.5);
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
  EXPECT_FLOAT_EQ(engine::Time::fixedDeltaTime(), 0.02f);
  before = counter->steps;
  Seconds(1.0);
  EXPECT_NEAR(counter->steps - before, 50, 2);
}

TEST_F(SlowMotionTest, DisableDuringASlowDownEasesBackFromWhereTheClockIs) {
  manager->EnableSlowMotion(1.0f);
  Seconds(0.3);
  float reached = engine::Time::timeScale();
  ASSERT_LT(reached, 0.9f);
  manager->DisableSlowMotion(0.5f);
  Frames(2);
  // Two frames into the way back the clock must still be near the value it had reached; a jump to
  // either end of the range would show here.
  EXPECT_NEAR(engine::Time::timeScale(), reached, 0.1f);
  Seconds(0.6);
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
}

TEST_F(SlowMotionTest, TogglerSwitchesToQuarterSpeedAndDisableEasesBack) {
  toggler->Slowmo(true);
  // The toggler sets the speed at once, without a tween, and leaves the physics step at 0.02. A
  // real second then holds 0.25 / 0.02 = 12.5 steps.
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.25f);
  EXPECT_FLOAT_EQ(engine::Time::fixedDeltaTime(), 0.02f);
  int before = counter->steps;
  Seconds(1.0);
  EXPECT_NEAR(counter->steps - before, 12, 2);  // a quarter of the steps
  manager->DisableSlowMotion(0.4f);
  Frames(2);
  // The manager eases back from the toggler's 0.25, although it did not set that speed itself.
  EXPECT_GT(engine::Time::timeScale(), 0.25f);
  EXPECT_LT(engine::Time::timeScale(), 0.5f);
  Seconds(0.5);
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
  // Switching off when the clock already runs at full speed leaves it at 1.
  toggler->Slowmo(false);
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
}
