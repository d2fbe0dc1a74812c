// The level loop through the real level scene and the shipped levels: a win, the next level, a death
// restart, replays past the last authored level and deterministic replays.
#include <gtest/gtest.h>

#include "core/managers/GameManager.h"
#include "engine/core/Engine.h"
#include "game/SampleSceneManager.h"
#include "game/data/GameDynamicDataContainer.h"
#include "game/data/GameStaticDataContainer.h"
#include "game/tools/LevelRunner.h"
#include "tests/support/GameTest.h"
#include "tests/support/UiTap.h"

namespace {

using ru::tovrik::core::GameManager;
using ru::tovrik::game::SampleSceneManager;
using ru::tovrik::game::Data::GameDynamicDataContainer;
using ru::tovrik::game::Data::GameStaticDataContainer;
using ru::tovrik::game::tools::LevelRunner;
using ru::tovrik::game::tools::LevelRunOptions;
using ru::tovrik::game::tools::TapScript;

class LevelFlowTest : public tests::GameTest {
 protected:
  LevelRunOptions Solved(int index) {
    LevelRunOptions options;
    options.levelIndex = index;
    std::string error;
    auto ident = GameStaticDataContainer::Current()->GetLevelByIndex(index)->Ident;
    auto script = TapScript::LoadSolution(ident, error);
    EXPECT_TRUE(script) << error;
    if (script) options.script = *script;
    return options;
  }
  GameDynamicDataContainer& Dynamic() { return *GameManager::instance->GetManager<GameDynamicDataContainer>(); }
  SampleSceneManager& Controller() { return *GameManager::instance->GetManager<SampleSceneManager>(); }
};

TEST_F(LevelFlowTest, FirstLaunchWinsLevelOneAndGoesOnToLevelTwo) {
  LevelRunner runner(E());
  auto options = Solved(0);
  options.afterWinSeconds = 1.0;
  auto result = runner.Run(options);
  ASSERT_EQ(result.outcome, "win") << result.error;
  EXPECT_EQ(result.window, "WinWindow");
  EXPECT_EQ(Dynamic().God().CurrentLevelIndex(), 1);
  ASSERT_TRUE(tests::TapNode(E(), "WinWindow.NextLevelButton"));
  auto* first = Controller().level();
  ASSERT_TRUE(E().RunUntil([&] { return Controller().level() && Controller().level() != first; }, 5.0));
  EXPECT_EQ(Controller().level()->name.rfind("Level02", 0), 0u);
  RestartEngine();
  EXPECT_EQ(Dynamic().God().CurrentLevelIndex(), 1);  // saved at once
}

TEST_F(LevelFlowTest, DeathRestartsAfterTheDelay) {
  LevelRunner runner(E());
  LevelRunOptions options;  // no taps: the hero walks into the spikes
  auto result = runner.Run(options);
  ASSERT_EQ(result.outcome, "death");
  auto* attempt = Controller().level();
  float delay = GameStaticDataContainer::Current()->GameParams.DelayBeforeRestartLevel;
  E().RunFor(delay - 0.2);
  EXPECT_EQ(Controller().level(), attempt);
  ASSERT_TRUE(E().RunUntil([&] { return Controller().level() && Controller().level() != attempt; }, 3.0));
  EXPECT_EQ(Dynamic().God().CurrentLevelIndex(), 0);
}

TEST_F(LevelFlowTest, ReplayPastTheLastLevelFollowsTheSeededOrder) {
  auto* data = GameStaticDataContainer::Current();
  int n = int(data->Levels.size());
  LevelRunner runner(E());
  for (int index : {n, n + 1, n + 3}) {
    std::string expected = data->GetLevelByIndex(index)->Ident;
    LevelRunOptions options;
    options.levelIndex = index;
    options.timeLimit = 0.5;
    auto result = runner.Run(options);
    EXPECT_EQ(result.levelIdent, expected);
    ASSERT_TRUE(Controller().level());
    EXPECT_EQ(Controller().level()->name.rfind(expected, 0), 0u);
  }
}

TEST_F(LevelFlowTest, TheSameTapsGiveTheSameOutcome) {
  LevelRunner runner(E());
  auto options = Solved(3);
  // Everything the game decides, on its clock; the analytics "time" parameter counts wall-clock seconds
  // and is left out.
  auto replay = [&] {
    auto result = runner.Run(options);
    for (auto& e : result.events) e.params.erase("time");
    return result.ToJsonLines();
  };
  auto first = replay();
  EXPECT_EQ(first, replay());
  EXPECT_NE(first.back().find("\"outcome\":\"win\""), std::string::npos);
}

}  // namespace
