// The development scenes play out as their mechanisms intend, and every shipped level-play template builds.
#include <map>

#include <gtest/gtest.h>

#include "core/utils/SceneObjectUtils.h"
#include "engine/assets/Prefab.h"
#include "engine/assets/Resources.h"
#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "game/core/Character.h"
#include "game/core/SandboxReporter.h"
#include "tests/support/TestSupport.h"

using namespace ru::tovrik::game;

namespace {

// Runs whole scenes for a set time and compares how each figure ended with a table of expected
// outcomes. Every SandboxCase row becomes one run of PlaysOutAsIntended, which loads the scene,
// collects the figures under its roots and compares name and state. The detail tests below look at
// what the table cannot show: the rope's load, the clock in slow motion, the templates and refused
// scene names.
struct SandboxCase {
  const char* scene;
  double seconds;
  std::map<std::string, std::string> outcome;  // figure name -> "exited", "dead" or "alive"
};

// GoogleTest finds this overload by the argument's type and prints the scene name for a failed
// case instead of the raw bytes of the struct.
void PrintTo(const SandboxCase& c, std::ostream* out) { *out << c.scene; }

// Death is tested first, so a figure that has both exited and died counts as dead.
std::string Outcome(const Character* c) { return c->IsDead() ? "dead" : c->HasExit() ? "exited" : "alive"; }

}  // namespace

class SandboxScenesTest : public tests::EngineTest, public ::testing::WithParamInterface<SandboxCase> {};

TEST_P(SandboxScenesTest, PlaysOutAsIntended) {
  const SandboxCase& c = GetParam();
  ASSERT_TRUE(E().scenes().LoadSceneNow(std::string("Sandbox_") + c.scene)) << E().scenes().lastError();
  E().RunFor(c.seconds);
  std::map<std::string, std::string> seen;
  // Figures are keyed by node name, so names within a scene must differ or one result overwrites
  // another.
  for (auto* root : E().activeScene().GetRootGameObjects())
    for (auto* figure : root->GetComponentsInChildren<Character>()) seen[figure->node()->name] = Outcome(figure);
  // The maps must match exactly: a missing figure or an extra one fails the case just as a wrong
  // state does.
  EXPECT_EQ(seen, c.outcome);
  EXPECT_FALSE(log->Contains("[error]")) << log->lines().front();
}

// The number is the time the scene runs before the check. The last argument names each test after
// its scene, so scene names must be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Mechanisms, SandboxScenesTest,
    ::testing::Values(SandboxCase{"Walk", 6, {{"Hero", "exited"}, {"Walker", "alive"}}},
                      SandboxCase{"StepPlatform", 7, {{"Hero", "exited"}}},
                      SandboxCase{"SpinRotator", 6, {{"Hero", "dead"}}},
                      SandboxCase{"StepRotator", 7, {{"Hero", "exited"}}},
                      SandboxCase{"SwingPlatform", 7, {{"Hero", "exited"}}},
                      SandboxCase{"Rope", 5, {{"Hero", "alive"}}},
                      SandboxCase{"Trampoline", 7, {{"Hero", "exited"}}},
                      SandboxCase{"Spikes", 4, {{"Hero", "dead"}}},
                      SandboxCase{"Enemy", 6,
                                  {{"Hero", "dead"}, {"Guard", "alive"}, {"Hidden", "alive"}, {"BackGuard", "alive"}}},
                      SandboxCase{"Bow", 4, {{"Hero", "dead"}}},
                      SandboxCase{"Bomb", 3, {{"Near", "dead"}, {"AlsoNear", "dead"}, {"Far", "alive"}}},
                      SandboxCase{"MoveTargetChanger", 6, {{"Hero", "exited"}}},
                      SandboxCase{"SlowMotion", 12, {{"Hero", "exited"}}}),
    [](const ::testing::TestParamInfo<SandboxCase>& info) { return std::string(info.param.scene); });

class SandboxDetailsTest : public tests::EngineTest {};

TEST_F(SandboxDetailsTest, RopeReleaseDropsTheLoad) {
  ASSERT_TRUE(E().scenes().LoadSceneNow("Sandbox_Rope"));
  engine::Node* load = ru::tovrik::core::Utils::SceneObjectUtils::FindDescendentByPathOnRoot("Sandbox.RopeRelease.Load");
  ASSERT_NE(load, nullptr);
  // Stops just short of the tap at 1 s; the next run ends at 2.9 s, leaving the load 1.9 s to
  // fall.
  E().RunFor(0.9);
  float hanging = load->position().y;
  EXPECT_GT(hanging, 2.0f);  // held by the rope before the tap at 1 s
  E().RunFor(2.0);
  EXPECT_LT(load->position().y, 0.6f);  // on the floor
}

TEST_F(SandboxDetailsTest, SlowMotionSceneSlowsAndRestoresTheClock) {
  ASSERT_TRUE(E().scenes().LoadSceneNow("Sandbox_SlowMotion"));
  ASSERT_TRUE(E().RunUntil([] { return engine::Time::timeScale() < 0.06f; }, 3.0));
  // The physics step shrinks with the clock: 0.02 at full speed times 0.05 is 0.001.
  EXPECT_NEAR(engine::Time::fixedDeltaTime(), 0.001f, 1e-4f);
  ASSERT_TRUE(E().RunUntil([] { return engine::Time::timeScale() > 0.999f; }, 12.0));
  EXPECT_NEAR(engine::Time::fixedDeltaTime(), 0.02f, 1e-5f);
}

TEST_F(SandboxDetailsTest, EveryLevelPlayTemplateBuilds) {
  int built = 0;
  for (const char* folder : {"Prefabs/Characters", "Prefabs/Mechanisms", "Prefabs/Hazards", "Prefabs/Targets",
                             "Prefabs/Effects"}) {
    for (const std::string& path : E().resources().List(folder)) {
      engine::Node* node = engine::InstantiatePath(path);
      EXPECT_NE(node, nullptr) << path << ": " << E().resources().lastError();
      // Each template is removed at once, so it cannot interact with the next one.
      if (node) engine::DestroyImmediate(node);
      ++built;
    }
  }
  // Without a lower bound the test would pass even if the folders listed nothing.
  EXPECT_GE(built, 19);
  EXPECT_FALSE(log->Contains("[error]"));
}

TEST_F(SandboxDetailsTest, UnknownOrUnsafeSceneNamesAreRefused) {
  // The third name begins with a scene that does load, so a matching start must not be enough.
  for (const char* name : {"Sandbox_Nope", "../ProjectSettings", "Sandbox_Walk/../../x", ""}) {
    EXPECT_FALSE(E().scenes().LoadSceneNow(name)) << name;
  }
}
