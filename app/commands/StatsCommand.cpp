// tovrik stats: sums up the playtest records of one or more players (each --data-dir is one player's
// folder; default: this user's) per level, and draws the funnel and the fails per level.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>

#include "app/Arguments.h"
#include "app/CommandTable.h"
#include "engine/platform/Paths.h"
#include "packages/charts/Chart.h"
#include "packages/native_sdk/PlaytestLog.h"
#include "packages/native_sdk/PlaytestStats.h"

namespace {

// Reads the playtest logs of one or more data folders, merges them into a single summary, prints
// it as a table and saves two bar charts. The registrar at the end hooks the command up during
// static initialisation; its setup function creates these options, parsing fills them, and the
// returned action passes them to RunStats. Problems found while reading go to stderr and do not
// stop the run. The table is printed before the output folder is touched, so the figures still
// appear when the charts cannot be saved.
struct StatsOptions {
  std::string out;
  CLI::Option* dataDirs = nullptr;
};

bool DrawCharts(const native_sdk::PlaytestSummary& s, const std::string& out, std::string& error) {
  charts::Chart funnel(1000, 520), fails(1000, 520);
  funnel.SetTitle("Funnel: players reaching each level (of " + std::to_string(s.players) + ")");
  fails.SetTitle("Fails per level");
  for (auto* chart : {&funnel, &fails}) {
    chart->SetXLabel("level");
    chart->SetYWhole(true);
  }
  funnel.SetYLabel("players");
  fails.SetYLabel("fails");
  std::vector<std::pair<double, std::string>> ticks;
  // The levels come in ascending order, so the last key is the highest level. With none recorded,
  // 1 gives the empty charts an axis from 0.3 to 1.7.
  int last = s.levels.empty() ? 1 : s.levels.rbegin()->first;
  int top = 1, topFails = 1;
  for (const auto& [level, f] : s.levels) {
    ticks.emplace_back(level, std::to_string(level));
    funnel.AddBar(level, f.players, 0.7, charts::palette::Line, std::to_string(f.players));
    fails.AddBar(level, f.fails, 0.7, charts::palette::Lose, std::to_string(f.fails));
    top = std::max(top, f.players);
    topFails = std::max(topFails, f.fails);
  }
  for (auto* chart : {&funnel, &fails}) {
    chart->SetXTicks(ticks);
    chart->SetXRange(0.3, last + 0.7);
  }
  // Headroom above the tallest bar: 20 players give an axis up to 23. As top starts at 1, the
  // range is never zero high.
  funnel.SetYRange(0, std::max(top, s.players) * 1.15);
  fails.SetYRange(0, topFails * 1.15 + 0.5);
  // A failed funnel chart skips the second save, so error describes the first failure.
  return funnel.Save(out + "/funnel.png", error) && fails.Save(out + "/fails.png", error);
}

int RunStats(const StatsOptions& options, const app::CommonOptions& common) {
  std::vector<std::string> dirs = options.dataDirs ? options.dataDirs->results() : std::vector<std::string>{};
  if (dirs.empty()) dirs.push_back(common.dataDir);
  std::vector<std::string> files;
  for (const auto& dir : dirs) files.push_back(engine::platform::Paths::ForUser(dir).state + "/" + native_sdk::PlaytestLog::FILE_NAME);
  auto s = native_sdk::SummarizePlaytests(files);
  for (const auto& p : s.problems) std::cerr << "stats: " << p << "\n";
  std::printf("%d players, %d sessions, %d records, %d ads shown\n", s.players, s.sessions, s.records, s.adsShown);
  std::printf("level  players  starts  wins  fails  retries to 1st win  median win (s)  ads\n");
  for (const auto& [level, f] : s.levels) {
    // An empty list has no mean or median, so its column keeps the dash.
    char retries[16] = "-", median[16] = "-";
    if (!f.retriesBeforeFirstWin.empty()) std::snprintf(retries, sizeof retries, "%.1f", f.MeanRetriesBeforeFirstWin());
    if (!f.winSeconds.empty()) std::snprintf(median, sizeof median, "%.1f", f.MedianWinSeconds());
    std::printf("%5d  %7d  %6d  %4d  %5d  %18s  %14s  %3d\n", level, f.players, f.starts, f.wins, f.fails, retries, median,
                f.adsShown);
  }
  std::string out = options.out.empty() ? engine::platform::Paths::ForUser(dirs.front()).data + "/stats" : options.out;
  std::error_code ec;
  std::filesystem::create_directories(out, ec);
  std::string error;
  // The folder error is tested first: nothing is drawn without a folder, and error is still empty
  // then.
  if (ec || !DrawCharts(s, out, error)) {
    std::cerr << "tovrik: " << (ec ? "cannot create " + out + ": " + ec.message() : error) << "\n";
    return app::EXIT_RUNTIME;
  }
  std::printf("charts: %s/funnel.png, %s/fails.png\n", out.c_str(), out.c_str());
  return app::EXIT_OK;
}

app::CommandRegistrar registrar({"stats", "Playtest figures per level from players' records (--data-dir once per player)",
                                 [](CLI::App& sub, app::CommonOptions& common) -> std::function<int()> {
                                   // Shared with the returned action, because parsing writes into
                                   // it after this function has returned.
                                   auto options = std::make_shared<StatsOptions>();
                                   sub.add_option("--out", options->out, "Folder for the charts (default: <first data dir>/stats)");
                                   // Every subcommand has one --data-dir; here it may come once per player.
                                   options->dataDirs = sub.get_option("--data-dir");
                                   // Repeats would otherwise be a parse error. The policy reduces
                                   // only the converted value to the last folder; results() still
                                   // lists them all for RunStats.
                                   options->dataDirs->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
                                   return [options, &common]() -> int { return RunStats(*options, common); };
                                 },
                                 14});

}  // namespace
