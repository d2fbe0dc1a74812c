// Scene switching behind the fade, and the scene controllers' Init/Release alternation.
#include <gtest/gtest.h>

#include "core/managers/BaseSceneManager.h"
#include "core/managers/GameManager.h"
#include "core/managers/ScenesManager.h"
#include "engine/core/Engine.h"
#include "engine/scene/Scene.h"
#include "packages/scene_fade/SceneFade.h"
#include "tests/support/FrameworkTest.h"

namespace {

using ru::tovrik::core::GameManager;
using ru::tovrik::core::Managers::BaseSceneManager;
using ru::tovrik::core::Managers::ScenesManager;

// AddManager creates the controllers without arguments, so they reach the running test's call list
// through this pointer.
std::vector<std::string>* journal = nullptr;

struct ShopController : BaseSceneManager {
  std::string GetSceneName() override { return "ShopScene"; }
  void Init() override { journal->push_back("shop init"); }
  void Release() override { journal->push_back("shop release"); }
};
struct LevelController : BaseSceneManager {
  std::string GetSceneName() override { return "SampleScene"; }
  void Init() override { journal->push_back("level init"); }
  void Release() override { journal->push_back("level release"); }
};

class ScenesManagerTest : public tests::FrameworkTest {
 protected:
  void SetUp() override {
    // Has to be set before the controllers are added, since LevelController's scene is already
    // active and its Init writes through the pointer.
    journal = &calls;
    FrameworkTest::SetUp();
    scenes = GameManager::instance->GetManager<ScenesManager>();
    GameManager::instance->AddManager<ShopController>();
    GameManager::instance->AddManager<LevelController>();
    // After this frame the list holds "level init", which tests about switching drop with a first
    // Take().
    Frames(1);
  }
  void TearDown() override {
    // The framework goes down while the pointer is still set, so a Release that runs during
    // teardown has a list to write to.
    FrameworkTest::TearDown();
    journal = nullptr;
  }
  std::string Active() { return E().activeScene().name(); }
  // A fade at speed 2 takes a second; run until it is over.
  void FinishFades() { E().RunUntil([] { return !scene_fade::SceneFade::IsFading(); }, 5.0); }
  // Empties the list as it returns it, so a check sees just the calls made since the previous
  // Take().
  std::vector<std::string> Take() { return std::exchange(calls, {}); }

  ScenesManager* scenes = nullptr;
  std::vector<std::string> calls;
};

TEST_F(ScenesManagerTest, ControllerMadeWhileItsSceneIsActiveInitsOnce) {
  EXPECT_EQ(Take(), (std::vector<std::string>{"level init"}));
}

TEST_F(ScenesManagerTest, SwitchFadesLoadsAndAlternatesControllers) {
  Take();
  scenes->SwitchToScene("ShopScene", false);
  // The target is reported from the moment of the request, before the scene is loaded.
  EXPECT_EQ(scenes->GetNextOrCurrentState(), "ShopScene");
  Seconds(0.3);
  EXPECT_EQ(Active(), "SampleScene");  // still fading out
  FinishFades();
  EXPECT_EQ(Active(), "ShopScene");
  EXPECT_EQ(scenes->GetPreviousState(), "SampleScene");
  // The old scene's controller is released before the new one is initialised.
  EXPECT_EQ(Take(), (std::vector<std::string>{"level release", "shop init"}));
}

TEST_F(ScenesManagerTest, NonForcedSwitchToTheActiveOrTargetSceneIsIgnored) {
  Take();
  scenes->SwitchToScene("SampleScene", false);
  Frames(2);
  EXPECT_FALSE(scene_fade::SceneFade::IsFading());
  // Still empty, so an ignored request does not record a previous scene either.
  EXPECT_EQ(scenes->GetPreviousState(), "");
  scenes->SwitchToScene("ShopScene", false);
  Frames(2);
  // SampleScene is still active at this point, so the request is dropped because of the fade's
  // target, not because of the active scene. A second load would add another release and init pair
  // to the list.
  scenes->SwitchToScene("ShopScene", false);  // the running fade already heads there
  FinishFades();
  EXPECT_EQ(Take(), (std::vector<std::string>{"level release", "shop init"}));
}

TEST_F(ScenesManagerTest, ForcedSwitchReloadsTheActiveScene) {
  Take();
  scenes->SwitchToScene("SampleScene", true);
  FinishFades();
  EXPECT_EQ(Active(), "SampleScene");
  EXPECT_EQ(scenes->GetPreviousState(), "SampleScene");
  // Reloading the same scene still gives its controller a full Release and Init, in that order.
  EXPECT_EQ(Take(), (std::vector<std::string>{"level release", "level init"}));
}

TEST_F(ScenesManagerTest, ForcedSwitchDuringAFadeWaitsForItAndThenFadesAgain) {
  Take();
  scenes->SwitchToScene("ShopScene", false);
  Seconds(0.2);
  // SampleScene is still the active scene 0.2 s into the fade, yet the forced request is kept and
  // brings it back after ShopScene has loaded.
  scenes->SwitchToScene("SampleScene", true);
  EXPECT_EQ(scenes->GetPreviousState(), "SampleScene");  // taken at the request
  ASSERT_TRUE(E().RunUntil([&] { return Active() == "ShopScene"; }, 2.0));
  // The waiting switch starts its own fade as soon as the first one has ended.
  ASSERT_TRUE(E().RunUntil([&] { return Active() == "SampleScene"; }, 3.0));
  EXPECT_EQ(scenes->GetPreviousState(), "SampleScene") << "the scene of the request, not the one the first fade reached";
  FinishFades();
  EXPECT_EQ(Active(), "SampleScene");
  EXPECT_EQ(Take(), (std::vector<std::string>{"level release", "shop init", "shop release", "level init"}));
}

TEST_F(ScenesManagerTest, AWaitingSwitchIsAbandonedWhenAnotherStarts) {
  std::vector<std::string> loaded;
  // Loads are recorded one by one because the active scene at the end would not reveal a
  // SampleScene load in between.
  E().scenes().sceneLoaded.Add([&](engine::Scene* s, engine::LoadSceneMode) { loaded.push_back(s->name()); });
  scenes->SwitchToScene("ShopScene", false);
  Seconds(0.1);
  scenes->SwitchToScene("SampleScene", true);  // waits for the running fade
  Seconds(0.1);
  scenes->SwitchToScene("ShopScene", true);  // replaces the waiting one
  FinishFades();
  // FinishFades returns at the first moment without a fade, which can fall between the two. The
  // short run lets the waiting switch start its own fade, so that the next call has something to
  // wait for.
  Seconds(0.1);
  FinishFades();
  // The first entry comes from the original fade and the second from the forced switch to the same
  // scene; the abandoned SampleScene request loads nothing.
  EXPECT_EQ(loaded, (std::vector<std::string>{"ShopScene", "ShopScene"}));
  EXPECT_EQ(Active(), "ShopScene");
}

}  // namespace
