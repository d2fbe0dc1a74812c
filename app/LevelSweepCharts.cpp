/*
 * Draws sweep results as picture files: one chart of difficulty over all levels and one of win and
 * loss over tap time for a single level. Both first derive the axis ranges from the data, then add
 * shapes and labels in data coordinates, and finally save into the given folder. Levels and taps
 * are stored counting from 0 and shown counting from 1.
 */
#include "app/LevelSweepCharts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "packages/charts/Chart.h"

namespace app {

using ru::tovrik::game::tools::LevelAnalysis;
using ru::tovrik::game::tools::SweepGrid;

bool DrawDifficultyChart(const std::vector<LevelAnalysis>& levels, const std::string& folder, std::string& error) {
  charts::Chart chart(1100, 560);
  chart.SetTitle("Difficulty by level");
  chart.SetXLabel("level");
  chart.SetYLabel("difficulty (bits of timing precision)");
  std::vector<std::pair<double, double>> curve;
  std::vector<std::pair<double, std::string>> ticks;
  // Starting at 1 keeps the axis from collapsing when the difficulties are all 0: the top is then
  // ceil(1.15 + 0.5) = 2. A hardest level of 4.0 gives ceil(5.1) = 6, leaving room for the labels
  // above the dots.
  double top = 1.0;
  for (const auto& a : levels) {
    curve.emplace_back(a.levelIndex + 1, a.difficulty);
    ticks.emplace_back(a.levelIndex + 1, std::to_string(a.levelIndex + 1));
    top = std::max(top, a.difficulty);
  }
  // Takes the range from the first and last entries, so levels must be ordered by index. Level 3
  // alone gives 2.3 to 3.7.
  double first = levels.empty() ? 1 : levels.front().levelIndex + 1, last = levels.empty() ? 1 : levels.back().levelIndex + 1;
  chart.SetXRange(first - 0.7, last + 0.7);
  double yTop = std::ceil(top * 1.15 + 0.5);
  // A little room under 0, so that a level of no difficulty shows its whole dot.
  chart.SetYRange(-yTop * 0.04, yTop);
  chart.SetXTicks(ticks);
  chart.AddLine(curve, charts::palette::Line, 2.5, true);
  bool anyError = false;
  for (const auto& a : levels) {
    char label[16];
    std::snprintf(label, sizeof label, "%.1f", a.difficulty);
    chart.AddText(a.levelIndex + 1, a.difficulty + yTop * 0.05, label);
    if (!a.designErrors.empty()) {
      anyError = true;
      // A one-point line at the curve's own point, added after the curve and larger, to mark the
      // level.
      chart.AddLine({{a.levelIndex + 1, a.difficulty}}, charts::palette::Lose, 5.0, true);
    }
  }
  chart.AddLegend("difficulty", charts::palette::Line);
  if (anyError) chart.AddLegend("design error", charts::palette::Lose);
  // The SVG is tried only if the PNG was saved, so error keeps the first failure.
  return chart.Save(folder + "/difficulty.png", error) && chart.Save(folder + "/difficulty.svg", error);
}

bool DrawLevelSweepChart(const LevelAnalysis& level, const SweepGrid& grid, const std::string& folder, std::string& error) {
  // At least one row, so a level without taps still has space for its note; 3 taps make the chart
  // 160 + 210 = 370 high.
  int rows = std::max<int>(1, int(level.taps.size()));
  charts::Chart chart(1000, 160 + 70 * rows);
  char title[160];
  std::snprintf(title, sizeof title, "Level %d (%s): win or lose over tap time, difficulty %.1f", level.levelIndex + 1,
                level.ident.c_str(), level.difficulty);
  chart.SetTitle(title);
  chart.SetXLabel("tap time (s from the level start)");
  chart.SetYLabel("tap");
  double lo = 1e9, hi = -1e9;
  for (const auto& w : level.taps) {
    // The left edge stops at the level start: a stored time of 0.3 with a span of 0.5 gives 0 to
    // 0.8.
    lo = std::min(lo, std::max(0.0, w.storedTime - grid.span));
    hi = std::max(hi, w.storedTime + grid.span);
  }
  if (level.taps.empty()) lo = 0, hi = 1;
  chart.SetXRange(lo - grid.step, hi + grid.step);
  chart.SetYRange(-0.6, rows - 0.4);
  std::vector<std::pair<double, std::string>> ticks;
  for (const auto& w : level.taps) {
    // The first tap on top.
    double y = rows - 1 - w.tap;
    ticks.emplace_back(y, std::to_string(w.tap + 1) + " " + w.button);
    // One rectangle per run of equal outcomes (no seams between the cells of a run).
    auto colorOf = [](const ru::tovrik::game::tools::RunOutcome& o) {
      return o.won ? charts::palette::Win : o.outcome == "timeout" ? charts::palette::Timeout : charts::palette::Lose;
    };
    // j moves to the last sample of the run beginning at i. Wins join whatever their outcome text,
    // while losses join only with the same outcome, so a timeout stays apart from a death and one
    // colour fits the whole run.
    for (size_t i = 0; i < w.samples.size();) {
      size_t j = i;
      charts::Color color = colorOf(w.samples[i].outcome);
      while (j + 1 < w.samples.size() && w.samples[j + 1].outcome.won == w.samples[i].outcome.won &&
             (w.samples[i].outcome.won || w.samples[j + 1].outcome.outcome == w.samples[i].outcome.outcome))
        ++j;
      // Half a step is added on both sides: offsets -0.02 to 0 with a step of 0.01 cover -0.025 to
      // 0.005 around the stored time, and neighbouring runs meet without a gap.
      chart.AddRect(w.storedTime + w.samples[i].offset - grid.step / 2, y - 0.3, w.storedTime + w.samples[j].offset + grid.step / 2,
                    y + 0.3, color);
      i = j + 1;
    }
    // Added after the outcome rectangles and taller than them (0.38 against 0.3), so the mark
    // stands out at both edges of the row.
    chart.AddRect(w.storedTime - grid.step * 0.15, y - 0.38, w.storedTime + grid.step * 0.15, y + 0.38, charts::palette::Ink);
    char label[64];
    if (w.wins) std::snprintf(label, sizeof label, "window %ld ms%s", std::lround(w.WidthMs()), w.openBefore || w.openAfter ? "+" : "");
    else std::snprintf(label, sizeof label, "stored time loses");
    // Above the middle of the row, which stays inside the chart when the stored time is near an edge.
    double middle = w.samples.empty() ? w.storedTime : w.storedTime + (w.samples.front().offset + w.samples.back().offset) / 2;
    chart.AddText(middle, y + 0.45, label);
  }
  if (level.taps.empty()) chart.AddText(0.5, 0, "no taps in the solution");
  chart.SetYTicks(ticks);
  chart.AddLegend("win", charts::palette::Win);
  chart.AddLegend("lose", charts::palette::Lose);
  chart.AddLegend("no result", charts::palette::Timeout);
  chart.AddLegend("stored time", charts::palette::Ink);
  char name[32];
  // Two digits keep the files in level order when sorted by name, up to level 99: index 0 gives
  // /level01.png.
  std::snprintf(name, sizeof name, "/level%02d.png", level.levelIndex + 1);
  return chart.Save(folder + name, error);
}

}  // namespace app
