// Adaptive quality, the frame-rate counter and its switch, driven by the virtual clock.
#include <gtest/gtest.h>

#include "core/managers/FPSDisplay.h"
#include "core/managers/PerformanceManager.h"
#include "core/managers/QualityManager.h"
#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/platform/Quality.h"
#include "engine/ui/Text.h"

using namespace engine;
using namespace ru::tovrik::core::Managers;

namespace {

class QualityManagerTest : public ::testing::Test {
 protected:
  QualityManager* Attach() {
    Node* node = Node::Create("Performance");
    auto* q = node->AddComponent<QualityManager>();
    ref = q;
    return q;
  }
  int Level() { return platform::Quality::Current().level(); }
  // Runs whole periods (10 s each with the defaults) at a steady rate; the first call also runs half a
  // second more, so that later checks fall between period ends.
  void Periods(int n, double fps) {
    engine.RunFor(10.0 * n + (first ? 0.5 : 0.0), fps);
    first = false;
  }
  bool first = true;

  Engine engine;
  Ref<QualityManager> ref;
};

TEST_F(QualityManagerTest, SteadyRateKeepsTheLevelAndStopsAfterTheSeventhPeriod) {
  Attach();
  int start = Level();
  Periods(6, 45);
  engine.RunFor(9.0, 45);
  EXPECT_TRUE(ref);
  EXPECT_EQ(ref->stability(), 6);
  engine.RunFor(1.0, 45);
  EXPECT_FALSE(ref);
  EXPECT_EQ(Level(), start);
}

TEST_F(QualityManagerTest, DownUpDownStopsAtTheSecondReversalOnTheWayDown) {
  Attach();
  int start = Level();
  Periods(1, 20);
  EXPECT_EQ(Level(), start - 1);
  EXPECT_EQ(ref->flickering(), 1);
  Periods(1, 60);
  EXPECT_EQ(Level(), start);
  ASSERT_TRUE(ref);  // two reversals, but the stop is only tested on a step down
  EXPECT_EQ(ref->flickering(), 2);
  Periods(1, 20);
  EXPECT_EQ(Level(), start - 1);
  engine.RunFrames(1);
  EXPECT_FALSE(ref);
}

TEST_F(QualityManagerTest, MeanOfOnePeriodIsTheMeanOfItsFrames) {
  auto* q = Attach();
  engine.RunFrames(30, 40);
  EXPECT_NEAR(q->currentAverageFps(), 40.0f, 0.5f);
  EXPECT_GE(q->framesCount(), 29);
}

TEST_F(QualityManagerTest, PausedFramesDoNotPoisonTheMean) {
  auto* q = Attach();
  engine.RunFrames(10, 50);
  engine.time().timeScale = 0.0f;
  engine.RunFrames(10, 50);
  EXPECT_TRUE(std::isfinite(q->currentAverageFps()));
  EXPECT_NEAR(q->currentAverageFps(), 50.0f, 0.5f);
}

TEST(PerformanceManager, AsksForSixtyFramesAndAttachesOneController) {
  Engine engine;
  auto* pm = Node::Create("Root")->AddComponent<PerformanceManager>();
  engine.RunFrames(1);
  EXPECT_EQ(platform::Quality::Current().targetFrameRate(), 60);
  ASSERT_TRUE(pm->qualityManager());
  pm->StartFPSControl();
  EXPECT_EQ(pm->node()->GetComponents<QualityManager>().size(), 1u);
}

TEST(PerformanceManager, SwitchFpsCreatesThenDisablesThenEnables) {
  Engine engine;
  auto* pm = Node::Create("Root")->AddComponent<PerformanceManager>();
  pm->SwitchFPS();
  ASSERT_TRUE(pm->fpsDisplay());
  EXPECT_TRUE(pm->fpsDisplay()->enabled());
  pm->SwitchFPS();
  EXPECT_FALSE(pm->fpsDisplay()->enabled());
  pm->SwitchFPS();
  EXPECT_TRUE(pm->fpsDisplay()->enabled());
  EXPECT_EQ(pm->node()->GetComponents<FPSDisplay>().size(), 1u);
}

TEST(FPSDisplay, WritesTheRateIntoItsTextEveryInterval) {
  Engine engine;
  Node* node = Node::Create("Counter");
  auto* text = node->AddComponent<Text>();
  auto* display = node->AddComponent<FPSDisplay>();
  engine.RunFor(0.45, 50);
  EXPECT_EQ(text->text, "");
  engine.RunFor(0.1, 50);
  EXPECT_EQ(text->text, "50.00 FPS (20.0 ms)");
  EXPECT_NEAR(display->average(), 5.0f, 0.01f);  // a tenth of the way from 0
  display->showMedian = true;
  engine.RunFor(0.5, 50);
  // The median moves by at most average × learn rate per interval.
  EXPECT_LT(display->median(), 1.0f);
  EXPECT_EQ(FPSDisplay::Format(0.0f), "0.00 FPS (0.0 ms)");
}

}  // namespace
