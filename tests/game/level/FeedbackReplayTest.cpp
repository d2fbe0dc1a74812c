// The level feedback (death beat, tint, bursts, flash and shake, confetti, ripples) is looks only: the same
// taps give the same outcome at the same game time, the same exits and the same events with it and without.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "core/managers/GameManager.h"
#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "game/SampleSceneManager.h"
#include "game/core/Bomb.h"
#include "game/core/LevelFeedback.h"
#include "game/data/GameStaticDataContainer.h"
#include "game/tools/LevelRunner.h"
#include "tests/support/GameTest.h"

namespace {

using ru::tovrik::core::GameManager;
using ru::tovrik::game::Bomb;
using ru::tovrik::game::LevelFeedback;
using ru::tovrik::game::SampleSceneManager;
using ru::tovrik::game::Data::GameStaticDataContainer;
using ru::tovrik::game::tools::LevelRunner;
using ru::tovrik::game::tools::LevelRunOptions;
using ru::tovrik::game::tools::LevelRunResult;
using ru::tovrik::game::tools::TapScript;

constexpr double FPS = 60.0;

struct Played {
  LevelRunResult result;
  bool slowMotion = false;  // the death beat ran
  bool shaken = false;      // an explosion shook the camera
  bool tinted = false;      // the screen was tinted or flashed
  float timeScaleAfter = 0.0f;
};

class FeedbackReplayTest : public tests::GameTest {
 protected:
  SampleSceneManager& Controller() { return *GameManager::instance->GetManager<SampleSceneManager>(); }

  LevelRunOptions Options(int index, bool solved) {
    LevelRunOptions options;
    options.levelIndex = index;
    options.fps = FPS;
    options.afterWinSeconds = 2.0;  // past the restart a death schedules
    if (solved) {
      std::string error;
      auto script = TapScript::LoadSolution(GameStaticDataContainer::Current()->GetLevelByIndex(index)->Ident, error);
      EXPECT_TRUE(script) << error;
      if (script) options.script = *script;
    }
    return options;
  }

  Played Play(LevelRunner& runner, const LevelRunOptions& options, bool effects) {
    Played played;
    EXPECT_TRUE(runner.Begin(options)) << runner.result().error;
    LevelFeedback* feedback = LevelFeedback::Find();
    EXPECT_TRUE(feedback) << "the level scene has no feedback";
    if (feedback && !effects) feedback->node()->SetActive(false);
    while (runner.Step()) {
      if (!effects) continue;
      if (auto* live = LevelFeedback::Find()) {
        played.slowMotion |= live->slowMotionRunning();
        played.shaken |= live->shakeLeft() > 0.0f;
        played.tinted |= live->overlayColor().a > 0.0f;
      }
    }
    played.result = runner.Finish();
    played.timeScaleAfter = engine::Time::timeScale();
    return played;
  }

  int FirstLevelWithBomb(LevelRunner& runner) {
    int count = runner.LevelCount();
    for (int i = 0; i < count; ++i) {
      LevelRunOptions options;
      options.levelIndex = i;
      if (!runner.Begin(options)) continue;
      bool bomb = Controller().level() && Controller().level()->GetComponentInChildren<Bomb>();
      runner.Finish();
      if (bomb) return i;
    }
    return -1;
  }
};

void ExpectSameRun(const LevelRunResult& with, const LevelRunResult& without) {
  EXPECT_EQ(with.outcome, without.outcome);
  EXPECT_DOUBLE_EQ(with.outcomeTime, without.outcomeTime);
  EXPECT_EQ(with.died, without.died);
  EXPECT_EQ(with.skinStatus, without.skinStatus);
  EXPECT_EQ(with.window, without.window);
  ASSERT_EQ(with.exits.size(), without.exits.size());
  for (size_t i = 0; i < with.exits.size(); ++i) {
    EXPECT_EQ(with.exits[i].who, without.exits[i].who);
    EXPECT_DOUBLE_EQ(with.exits[i].time, without.exits[i].time);
  }
  ASSERT_EQ(with.taps.size(), without.taps.size());
  for (size_t i = 0; i < with.taps.size(); ++i) EXPECT_EQ(with.taps[i].accepted, without.taps[i].accepted);
  // The restart after a death waits the same game seconds; with the beat the frames fall on other game
  // times, so it may be seen up to one frame later or earlier.
  ASSERT_EQ(with.events.size(), without.events.size());
  for (size_t i = 0; i < with.events.size(); ++i) {
    EXPECT_EQ(with.events[i].name, without.events[i].name);
    bool afterOutcome = without.events[i].time > without.outcomeTime + 1e-9;
    if (afterOutcome)
      EXPECT_NEAR(with.events[i].time, without.events[i].time, 1.0 / FPS + 1e-6) << with.events[i].name;
    else
      EXPECT_DOUBLE_EQ(with.events[i].time, without.events[i].time) << with.events[i].name;
  }
}

// Level 3 is the first whose hero dies without a tap (on the first two he waits at the gap).
TEST_F(FeedbackReplayTest, EarlyLevelWinAndDeathAreTheSameWithAndWithoutEffects) {
  LevelRunner runner(E());
  constexpr int LEVEL = 2;
  for (bool solved : {true, false}) {
    SCOPED_TRACE(solved ? "with its solution" : "without taps");
    Played without = Play(runner, Options(LEVEL, solved), false);
    Played with = Play(runner, Options(LEVEL, solved), true);
    EXPECT_EQ(with.result.outcome, solved ? "win" : "death");
    ExpectSameRun(with.result, without.result);
    if (!solved) {
      EXPECT_TRUE(with.slowMotion);
      EXPECT_TRUE(with.tinted);
      EXPECT_FLOAT_EQ(with.timeScaleAfter, 1.0f) << "the beat gives the clock back";
    }
  }
}

TEST_F(FeedbackReplayTest, ExplosionShakeAndFlashChangeNothing) {
  LevelRunner runner(E());
  int index = FirstLevelWithBomb(runner);
  ASSERT_GE(index, 0) << "no level holds a bomb";
  bool shaken = false;
  for (bool solved : {true, false}) {
    SCOPED_TRACE("level " + std::to_string(index + 1) + (solved ? " with its solution" : " without taps"));
    Played without = Play(runner, Options(index, solved), false);
    Played with = Play(runner, Options(index, solved), true);
    ExpectSameRun(with.result, without.result);
    shaken |= with.shaken;
  }
  EXPECT_TRUE(shaken) << "no run set the bomb off, or it went off without a shake";
}

}  // namespace
