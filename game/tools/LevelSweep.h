#pragma once
#include <algorithm>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/tools/TapScript.h"

namespace ru::tovrik::game::tools {

// The grid of tap times a sweep tries around each stored tap time: stored + k * step for every k with
// |k * step| <= span (times before the level start are skipped).
struct SweepGrid {
  double step = 0.02;  // seconds
  double span = 1.0;   // seconds either side of the stored time
};

// One attempt of a sweep: the solution itself, no taps at all, the solution with one tap left out, or the
// solution with one tap moved by `offset` seconds (the other taps where they are).
struct SweepRun {
  enum class Kind { Solution, NoTaps, WithoutTap, MovedTap };
  Kind kind = Kind::Solution;
  int tap = -1;         // index into the solution's taps (WithoutTap, MovedTap)
  double offset = 0.0;  // seconds (MovedTap)
  TapScript script;     // the taps to play
};

// What one attempt gave. `won` is a win the way the level asks for it: with the skin bearer saved on a
// level that holds one.
struct RunOutcome {
  std::string outcome = "none";  // "win", "death", "timeout" or "error" (as LevelRunResult)
  double time = 0.0;             // game seconds of the outcome
  bool won = false;
  std::string detail;            // who died, or the error
};

// The attempts that analyse a solution: the solution, no taps, each tap left out, then each tap over the
// grid (offset 0 is the solution run and is not repeated).
std::vector<SweepRun> PlanSweep(const TapScript& solution, const SweepGrid& grid);

// The contiguous span of times of one tap that still win, the other taps fixed.
struct TapWindow {
  int tap = 0;
  std::string button;
  double storedTime = 0.0;  // seconds
  bool wins = false;        // the stored time itself wins (else the window is empty)
  double earliest = 0.0;    // offsets (seconds) of the first and last winning grid times of the span
  double latest = 0.0;
  bool openBefore = false;  // the span reaches the first time tried (the grid's edge or the level start)
  bool openAfter = false;   // the span reaches the last time tried
  RunOutcome without;       // the level played with this tap left out
  struct Sample {
    double offset;
    RunOutcome outcome;
  };
  std::vector<Sample> samples;  // every grid time tried, by offset (including 0)

  double WidthMs() const { return wins ? (latest - earliest) * 1000.0 : 0.0; }
  // The smaller distance from the stored time to a losing time, in ms (how far the tap may slip).
  double MarginMs() const { return wins ? std::min(-earliest, latest) * 1000.0 : 0.0; }
};

// The analysis of one level from its sweep.
struct LevelAnalysis {
  int levelIndex = 0;
  std::string ident;
  RunOutcome solution;
  RunOutcome noTaps;
  std::vector<TapWindow> taps;
  double stepMs = 20.0;
  double difficulty = 0.0;
  std::vector<std::string> designErrors;  // a win without taps, a tap that changes nothing, a losing solution

  // Difficulty of a level: the bits of timing precision its taps ask of the player, the sum over its taps
  // of log2(REFERENCE_MS / (window + step)). A tap whose window is the whole 2 s sweep costs nothing; each
  // halving of a window adds one. The step keeps a one-sample window finite and says what the grid
  // cannot resolve.
  static constexpr double REFERENCE_MS = 2000.0;
  static double Difficulty(const std::vector<TapWindow>& taps, double stepMs);

  // One JSON object (the JSON line of analyze-levels).
  nlohmann::ordered_json ToJson() const;
};

// Builds the analysis from a plan and its outcomes (same order, same size).
LevelAnalysis AnalyzeSweep(int levelIndex, const std::string& ident, const TapScript& solution, const SweepGrid& grid,
                           const std::vector<SweepRun>& plan, const std::vector<RunOutcome>& outcomes);

}  // namespace ru::tovrik::game::tools
