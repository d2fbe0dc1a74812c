/*
 * Turns one winning tap script into a batch of trial scripts, then turns the outcomes of those
 * trials into a timing window per tap, a difficulty figure and a list of design errors. PlanSweep
 * builds the batch, the caller plays it, and AnalyzeSweep matches outcomes to runs by position, so
 * the order must not change in between. Tap indices in a plan refer to the solution's own tap
 * list, which is why the same solution must be passed to both calls. ToJson then formats the
 * finished analysis.
 */
#include "game/tools/LevelSweep.h"

#include <algorithm>
#include <cmath>

namespace ru::tovrik::game::tools {

namespace {

// Offsets of the grid, in whole steps so that 0 is exact and no rounding drifts along the row.
std::vector<double> GridOffsets(const SweepGrid& grid) {
  // The small epsilon keeps the last step when division falls just short: 0.3 / 0.1 gives
  // 2.9999999999999996, which would floor to 2 instead of 3. A step of zero or less, or a negative
  // span, yields offset 0 alone, so PlanSweep adds no moved taps.
  std::vector<double> offsets;
  if (grid.step <= 0 || grid.span < 0) return {0.0};
  int steps = int(std::floor(grid.span / grid.step + 1e-9));
  for (int k = -steps; k <= steps; ++k) offsets.push_back(k * grid.step);
  return offsets;
}

double Round3(double v) { return std::round(v * 1000.0) / 1000.0; }

nlohmann::ordered_json OutcomeJson(const RunOutcome& r) {
  nlohmann::ordered_json j{{"outcome", r.outcome}, {"time", Round3(r.time)}, {"won", r.won}};
  if (!r.detail.empty()) j["detail"] = r.detail;
  return j;
}

}  // namespace

std::vector<SweepRun> PlanSweep(const TapScript& solution, const SweepGrid& grid) {
  std::vector<SweepRun> plan;
  plan.push_back({SweepRun::Kind::Solution, -1, 0.0, solution});
  // Copied from the solution and then emptied, so whatever else the script carries besides taps
  // stays the same in this run.
  TapScript none = solution;
  none.taps.clear();
  plan.push_back({SweepRun::Kind::NoTaps, -1, 0.0, none});
  for (int i = 0; i < int(solution.taps.size()); ++i) {
    TapScript without = solution;
    without.taps.erase(without.taps.begin() + i);
    plan.push_back({SweepRun::Kind::WithoutTap, i, 0.0, without});
  }
  for (int i = 0; i < int(solution.taps.size()); ++i) {
    for (double offset : GridOffsets(grid)) {
      double time = solution.taps[i].time + offset;
      // Comparing with 0.0 is reliable because offset 0 comes from k = 0 exactly. The tolerance
      // lets a time that rounding pushed slightly below zero through, and the max below clamps it
      // to 0.
      if (offset == 0.0 || time < -1e-9) continue;
      TapScript moved = solution;
      moved.taps[i].time = std::max(0.0, Round3(time));
      // Keep the script in time order, as a stored one is (equal times keep their order).
      std::stable_sort(moved.taps.begin(), moved.taps.end(), [](const LevelTap& a, const LevelTap& b) { return a.time < b.time; });
      // The sort may have moved the tap to another place in its script; i is still its index in
      // the solution, which AnalyzeSweep relies on.
      plan.push_back({SweepRun::Kind::MovedTap, i, offset, std::move(moved)});
    }
  }
  return plan;
}

double LevelAnalysis::Difficulty(const std::vector<TapWindow>& taps, double stepMs) {
  double bits = 0.0;
  for (const auto& tap : taps) {
    // A tap that does not win has width 0 and so costs the most: with a 20 ms step, log2(2000 /
    // 20) is about 6.64 bits. A 480 ms window gives log2(2000 / 500) = 2.
    double window = tap.WidthMs() + stepMs;
    bits += std::max(0.0, std::log2(REFERENCE_MS / std::max(window, 1e-3)));
  }
  return bits;
}

LevelAnalysis AnalyzeSweep(int levelIndex, const std::string& ident, const TapScript& solution, const SweepGrid& grid,
                           const std::vector<SweepRun>& plan, const std::vector<RunOutcome>& outcomes) {
  LevelAnalysis a;
  a.levelIndex = levelIndex;
  a.ident = ident;
  a.stepMs = grid.step * 1000.0;
  for (int i = 0; i < int(solution.taps.size()); ++i) {
    TapWindow w;
    w.tap = i;
    w.button = solution.taps[i].button;
    w.storedTime = solution.taps[i].time;
    a.taps.push_back(std::move(w));
  }
  // With fewer outcomes than runs, the unplayed ones keep the default RunOutcome, which counts as
  // not won.
  size_t count = std::min(plan.size(), outcomes.size());
  for (size_t k = 0; k < count; ++k) {
    const SweepRun& run = plan[k];
    const RunOutcome& outcome = outcomes[k];
    switch (run.kind) {
      case SweepRun::Kind::Solution:
        a.solution = outcome;
        // The plan has no moved run at offset 0, so the solution's outcome fills that sample for
        // each tap.
        for (auto& w : a.taps) w.samples.push_back({0.0, outcome});
        break;
      case SweepRun::Kind::NoTaps: a.noTaps = outcome; break;
      case SweepRun::Kind::WithoutTap: a.taps[run.tap].without = outcome; break;
      case SweepRun::Kind::MovedTap: a.taps[run.tap].samples.push_back({run.offset, outcome}); break;
    }
  }
  for (auto& w : a.taps) {
    std::sort(w.samples.begin(), w.samples.end(), [](const auto& x, const auto& y) { return x.offset < y.offset; });
    auto zero = std::find_if(w.samples.begin(), w.samples.end(), [](const auto& s) { return s.offset == 0.0; });
    if (zero == w.samples.end() || !zero->outcome.won) continue;
    w.wins = true;
    // Grows outwards from the stored time and stops at the first loss on each side. With wins at
    // -40, -20, 0, 20 and 60 ms and a loss at 40, the window is -40 to 20: width 60, margin 20.
    // The win at 60 is not counted.
    auto first = zero, last = zero;
    while (first != w.samples.begin() && std::prev(first)->outcome.won) --first;
    while (std::next(last) != w.samples.end() && std::next(last)->outcome.won) ++last;
    w.earliest = first->offset;
    w.latest = last->offset;
    w.openBefore = first == w.samples.begin();
    w.openAfter = std::next(last) == w.samples.end();
  }
  a.difficulty = LevelAnalysis::Difficulty(a.taps, a.stepMs);

  if (!a.solution.won) a.designErrors.push_back("the solution does not win (" + a.solution.outcome + ")");
  if (a.noTaps.won) a.designErrors.push_back("the level wins without any tap");
  for (const auto& w : a.taps)
    if (w.without.won)
      a.designErrors.push_back("tap " + std::to_string(w.tap + 1) + " (" + w.button + " at " +
                               std::to_string(int(std::lround(w.storedTime * 1000))) +
                               " ms) changes nothing: the level wins without it");
  return a;
}

nlohmann::ordered_json LevelAnalysis::ToJson() const {
  nlohmann::ordered_json j{{"kind", "level"}, {"level", levelIndex + 1}, {"ident", ident}};
  j["solution"] = OutcomeJson(solution);
  j["winTime"] = solution.won ? nlohmann::ordered_json(Round3(solution.time)) : nlohmann::ordered_json();
  j["noTaps"] = OutcomeJson(noTaps);
  nlohmann::ordered_json taps = nlohmann::ordered_json::array();
  for (const auto& w : this->taps) {
    nlohmann::ordered_json t{{"tap", w.tap + 1}, {"button", w.button}, {"time", Round3(w.storedTime)}};
    if (w.wins) {
      // Window edges are absolute milliseconds from the level start, while "time" above is in
      // seconds: a tap stored at 1.5 with earliest -0.04 gives fromMs 1460.
      t["window"] = {{"fromMs", std::lround((w.storedTime + w.earliest) * 1000)},
                     {"toMs", std::lround((w.storedTime + w.latest) * 1000)},
                     {"widthMs", std::lround(w.WidthMs())},
                     {"marginMs", std::lround(w.MarginMs())},
                     {"openBefore", w.openBefore},
                     {"openAfter", w.openAfter}};
    } else {
      t["window"] = nullptr;
    }
    t["without"] = OutcomeJson(w.without);
    taps.push_back(std::move(t));
  }
  j["taps"] = std::move(taps);
  j["difficulty"] = std::round(difficulty * 100.0) / 100.0;
  j["designErrors"] = designErrors;
  return j;
}

}  // namespace ru::tovrik::game::tools
