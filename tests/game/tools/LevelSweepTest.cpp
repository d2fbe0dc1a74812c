// The sweep's plan and its reading: winning windows, their open ends, design errors and difficulty, on
// outcomes made up by rule (the real levels are swept in tests/app/AnalyzeLevelsCommandTest.cpp).
#include <algorithm>
#include <cmath>
#include <functional>

#include <gtest/gtest.h>

#include "game/tools/LevelSweep.h"

namespace {

using ru::tovrik::game::tools::AnalyzeSweep;
using ru::tovrik::game::tools::LevelAnalysis;
using ru::tovrik::game::tools::PlanSweep;
using ru::tovrik::game::tools::RunOutcome;
using ru::tovrik::game::tools::SweepGrid;
using ru::tovrik::game::tools::SweepRun;
using ru::tovrik::game::tools::TapScript;

TapScript Script(std::vector<double> times) {
  TapScript s;
  for (size_t i = 0; i < times.size(); ++i) s.taps.push_back({times[i], "Button" + std::to_string(i + 1)});
  return s;
}

// Plays a plan by rule: `wins` decides from the taps that are played.
LevelAnalysis Sweep(const TapScript& solution, const SweepGrid& grid, const std::function<bool(const TapScript&)>& wins) {
  auto plan = PlanSweep(solution, grid);
  std::vector<RunOutcome> outcomes;
  for (const auto& run : plan) {
    RunOutcome o;
    o.won = wins(run.script);
    o.outcome = o.won ? "win" : "death";
    o.time = 5.0;
    outcomes.push_back(o);
  }
  return AnalyzeSweep(0, "Level01", solution, grid, plan, outcomes);
}

// The time at which the taps play the button (-1 when it is not played).
double TimeOf(const TapScript& s, const std::string& button) {
  for (const auto& t : s.taps)
    if (t.button == button) return t.time;
  return -1;
}

TEST(LevelSweep, PlanCoversTheGridOfEachTapAloneAndSkipsTimesBeforeTheStart) {
  SweepGrid grid{0.02, 0.1};
  auto plan = PlanSweep(Script({0.05, 2.0}), grid);
  int moved[2] = {0, 0};
  for (const auto& run : plan) {
    if (run.kind != SweepRun::Kind::MovedTap) continue;
    ++moved[run.tap];
    // The other tap stays where it is.
    int other = 1 - run.tap;
    EXPECT_DOUBLE_EQ(TimeOf(run.script, "Button" + std::to_string(other + 1)), other == 0 ? 0.05 : 2.0);
    EXPECT_GE(TimeOf(run.script, "Button" + std::to_string(run.tap + 1)), 0.0);
  }
  // Tap 1 at 0.05 s: offsets -0.04 and -0.02 only on the early side (no tap before the level starts).
  EXPECT_EQ(moved[0], 2 + 5);
  EXPECT_EQ(moved[1], 10);
  EXPECT_EQ(plan[0].kind, SweepRun::Kind::Solution);
  EXPECT_EQ(plan[1].kind, SweepRun::Kind::NoTaps);
  EXPECT_TRUE(plan[1].script.taps.empty());
}

TEST(LevelSweep, WindowIsTheContiguousWinningSpanAroundTheStoredTime) {
  struct Case {
    const char* what;
    std::function<bool(double)> wins;  // by the time of the swept tap
    bool storedWins;
    double earliest, latest;  // offsets in s
    bool openBefore, openAfter;
  } cases[] = {
      {"a span inside the grid", [](double t) { return t >= 0.9 && t <= 1.26; }, true, -0.1, 0.26, false, false},
      {"a losing time cuts the span", [](double t) { return t >= 0.5 && t != 1.1; }, true, -0.5, 0.08, false, false},
      {"winning everywhere is open at both ends", [](double) { return true; }, true, -1.0, 1.0, true, true},
      {"a stored time that loses has no window", [](double t) { return t > 1.5; }, false, 0, 0, false, false},
  };
  for (const auto& c : cases) {
    auto a = Sweep(Script({1.0}), SweepGrid{}, [&](const TapScript& s) {
      double t = TimeOf(s, "Button1");
      return t >= 0 && c.wins(std::round(t * 1000) / 1000);
    });
    const auto& w = a.taps.at(0);
    EXPECT_EQ(w.wins, c.storedWins) << c.what;
    if (!c.storedWins) {
      EXPECT_EQ(w.WidthMs(), 0) << c.what;
      continue;
    }
    EXPECT_NEAR(w.earliest, c.earliest, 1e-9) << c.what;
    EXPECT_NEAR(w.latest, c.latest, 1e-9) << c.what;
    EXPECT_EQ(w.openBefore, c.openBefore) << c.what;
    EXPECT_EQ(w.openAfter, c.openAfter) << c.what;
    EXPECT_EQ(w.samples.size(), 101u) << c.what;
  }
}

TEST(LevelSweep, DesignErrorsNameAWinWithoutTapsAndATapThatChangesNothing) {
  // Tap 2 is not needed: the level wins whenever tap 1 is in its span.
  auto a = Sweep(Script({1.0, 3.0}), SweepGrid{}, [](const TapScript& s) {
    double t = TimeOf(s, "Button1");
    return t >= 0.5 && t <= 1.5;
  });
  ASSERT_EQ(a.designErrors.size(), 1u);
  EXPECT_NE(a.designErrors[0].find("tap 2 (Button2 at 3000 ms) changes nothing"), std::string::npos);

  auto free = Sweep(Script({1.0}), SweepGrid{}, [](const TapScript&) { return true; });
  EXPECT_NE(std::find(free.designErrors.begin(), free.designErrors.end(), "the level wins without any tap"), free.designErrors.end());

  auto lost = Sweep(Script({1.0}), SweepGrid{}, [](const TapScript&) { return false; });
  EXPECT_NE(lost.designErrors.at(0).find("the solution does not win"), std::string::npos);
}

TEST(LevelSweep, DifficultyAddsABitPerHalvingOfAWindowOverTheTaps) {
  // Every tap must lie in [1 - before, 1 + after].
  auto windowOf = [](double before, double after) {
    return [=](const TapScript& s) {
      for (const auto& t : s.taps)
        if (t.time < 1.0 - before - 1e-9 || t.time > 1.0 + after + 1e-9) return false;
      return !s.taps.empty();
    };
  };
  // One tap: log2(2000 ms / (window + step)); a 980 ms window gives 1 bit, a 480 ms one 2 bits.
  auto wide = Sweep(Script({1.0}), SweepGrid{}, windowOf(0.5, 0.48));
  auto narrow = Sweep(Script({1.0}), SweepGrid{}, windowOf(0.24, 0.24));
  EXPECT_NEAR(wide.taps[0].WidthMs(), 980, 1e-6);
  EXPECT_NEAR(wide.difficulty, 1.0, 1e-9);
  EXPECT_NEAR(narrow.difficulty, 2.0, 1e-9);
  // Two taps with the same window: twice the bits.
  auto two = Sweep(Script({1.0, 1.0}), SweepGrid{}, windowOf(0.24, 0.24));
  EXPECT_NEAR(two.difficulty, 2 * narrow.difficulty, 1e-9);
  // Windows wider than the reference cost nothing.
  auto easy = Sweep(Script({1.0}), SweepGrid{}, [](const TapScript& s) { return !s.taps.empty(); });
  EXPECT_EQ(easy.difficulty, 0.0);
}

}  // namespace
