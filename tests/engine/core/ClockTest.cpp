// A held real clock: frames ticked while it is held get the lengths they are stepped by, whatever real time
// passes between them, and releasing it goes on from the held reading.
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Clock.h"
#include "engine/core/Engine.h"

namespace {

// Real seconds as a test sets them.
struct FakeSeconds {
  std::shared_ptr<double> now = std::make_shared<double>(100.0);
  std::function<double()> Source() const {
    return [now = now] { return *now; };
  }
};

struct FrameTimes {
  float deltaTime, unscaledDeltaTime;
  double time, fixedTime;
  bool operator==(const FrameTimes&) const = default;
};

// Six frames stepped by 1/60 on a held clock, with `realGap` real seconds before each; the boot before the
// first takes `realBoot`.
std::vector<FrameTimes> HeldFrames(double realBoot, double realGap) {
  FakeSeconds real;
  auto clock = std::make_unique<engine::RealClock>(real.Source());
  engine::RealClock& held = *clock;
  held.Hold();
  engine::EngineOptions options;
  options.clock = std::move(clock);
  engine::Engine engine(std::move(options));
  *real.now += realBoot;
  std::vector<FrameTimes> frames;
  for (int i = 0; i < 6; ++i) {
    held.Step(1.0 / 60);
    engine.Tick();
    const engine::TimeState& t = engine.time();
    frames.push_back({t.deltaTime, t.unscaledDeltaTime, t.time, t.fixedTime});
    *real.now += realGap;
  }
  return frames;
}

TEST(ClockTest, HeldFramesGetTheirSteppedLengthWhateverRealTimePasses) {
  const std::vector<FrameTimes> reference = HeldFrames(0.0, 0.0);
  for (const FrameTimes& f : reference) {
    EXPECT_FLOAT_EQ(f.deltaTime, 1.0f / 60);
    EXPECT_FLOAT_EQ(f.unscaledDeltaTime, 1.0f / 60);
  }
  EXPECT_NEAR(reference.back().time, 6.0 / 60, 1e-9);
  EXPECT_GT(reference.back().fixedTime, 0.0);  // the frames ran fixed steps
  // A quick boot and busy frames, a slow boot (a loaded machine), frames slower than the step, a stall.
  struct Case {
    double boot, gap;
  };
  for (Case c : {Case{0.07, 0.0}, Case{0.4, 0.001}, Case{0.0, 0.05}, Case{3.0, 2.0}}) {
    SCOPED_TRACE(testing::Message() << "boot " << c.boot << " s, gap " << c.gap << " s");
    EXPECT_EQ(HeldFrames(c.boot, c.gap), reference);
  }
}

TEST(ClockTest, ReleaseGoesOnFromTheHeldReadingWithoutTheHeldTime) {
  FakeSeconds real;
  engine::RealClock clock(real.Source());
  EXPECT_DOUBLE_EQ(clock.Now(), 0.0);  // from its creation
  *real.now += 0.5;
  EXPECT_DOUBLE_EQ(clock.Now(), 0.5);

  clock.Hold();
  *real.now += 7.0;
  clock.Step(0.25);
  clock.Hold();  // holding again keeps the reading
  EXPECT_DOUBLE_EQ(clock.Now(), 0.75);

  clock.Release();
  EXPECT_FALSE(clock.held());
  EXPECT_DOUBLE_EQ(clock.Now(), 0.75);
  *real.now += 0.125;
  EXPECT_DOUBLE_EQ(clock.Now(), 0.875);
  clock.Step(1.0);  // only a held clock steps
  EXPECT_DOUBLE_EQ(clock.Now(), 0.875);
}

TEST(ClockTest, NonsenseStepsLeaveAHeldClockWhereItIs) {
  FakeSeconds real;
  engine::RealClock clock(real.Source());
  clock.Hold();
  for (double step : {-1.0, 0.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
    clock.Step(step);
  EXPECT_DOUBLE_EQ(clock.Now(), 0.0);
}

}  // namespace
