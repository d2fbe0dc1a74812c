// tovrik analyze-levels: plays each level's solution many times with each tap moved over a grid of times
// around its stored time (the other taps fixed), with no taps and with each tap left out, on worker
// processes; prints one JSON line per level and writes a CSV and charts (difficulty by level, and win or
// lose over tap time for each level).
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "app/Arguments.h"
#include "app/CommandTable.h"
#include "app/LevelPlay.h"
#include "app/LevelRunPool.h"
#include "app/LevelSweepCharts.h"
#include "app/StopSignal.h"
#include "engine/core/Log.h"
#include "game/data/GameStaticDataContainer.h"
#include "game/tools/LevelRunner.h"
#include "game/tools/LevelSweep.h"

namespace {

using ru::tovrik::game::tools::AnalyzeSweep;
using ru::tovrik::game::tools::LevelAnalysis;
using ru::tovrik::game::tools::LevelRunner;
using ru::tovrik::game::tools::PlanSweep;
using ru::tovrik::game::tools::RunOutcome;
using ru::tovrik::game::tools::SweepGrid;
using ru::tovrik::game::tools::SweepRun;
using ru::tovrik::game::tools::TapScript;

// Values stay in the units of the command line: stepMs and spanMs are milliseconds and become
// seconds only when RunAnalyze builds the grid, while timeLimit is already in game seconds.
struct AnalyzeOptions {
  int level = 0;  // 1-based; 0: all
  int jobs = 0;   // 0: the core count
  std::string out;
  double stepMs = 20.0;
  double spanMs = 1000.0;
  double fps = 60.0;
  double timeLimit = 40.0;
  bool worker = false;
};

// Ties one level to its share of the flat request list. The outcomes come back as one list for all
// levels, so first and runs.size() are what finds this level's part again, and runs must keep its
// order after planning.
struct LevelPlan {
  int index;
  std::string ident;
  TapScript solution;
  std::vector<SweepRun> runs;
  size_t first = 0;  // position of its runs in the pool's request list
};

// Quotes a field only when a comma, a quote or a line break would split it, and doubles inner
// quotes: 5" wide becomes "5"" wide", while plain text passes unchanged.
std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

// Repeats the level's own columns on each of its tap rows, so a row can be read alone. No write is
// checked by itself, because a stream that fails stays failed until the check at the end.
bool WriteCsv(const std::string& file, const std::vector<LevelAnalysis>& levels, std::string& error) {
  std::ofstream csv(file);
  csv << "level,ident,tap,button,time_ms,window_from_ms,window_to_ms,window_ms,margin_ms,open_before,open_after,"
         "without_tap,no_taps,win_time_s,difficulty,design_errors\n";
  for (const auto& a : levels) {
    std::string errors;
    for (const auto& e : a.designErrors) errors += (errors.empty() ? "" : "; ") + e;
    auto row = [&](const std::string& tapColumns) {
      char head[64];
      std::snprintf(head, sizeof head, "%d,%s,", a.levelIndex + 1, a.ident.c_str());
      char tail[96];
      // The win time is cut to six characters, so 12.345678 becomes 12.345; it stays blank when
      // the solution does not win.
      std::snprintf(tail, sizeof tail, ",%s,%s,%.2f,", a.noTaps.outcome.c_str(),
                    a.solution.won ? std::to_string(a.solution.time).substr(0, 6).c_str() : "", a.difficulty);
      csv << head << tapColumns << tail << CsvField(errors) << "\n";
    };
    if (a.taps.empty()) row(",,,,,,,,,,");
    for (const auto& w : a.taps) {
      char cols[256];
      // The window's edges are offsets in seconds from the stored time, written as absolute
      // milliseconds: a tap stored at 1.2 with earliest -0.06 and latest 0.1 gives 1140 and 1300.
      // Without a win the edges stay empty and width and margin are 0, so both formats fill the
      // same ten columns.
      if (w.wins)
        std::snprintf(cols, sizeof cols, "%d,%s,%ld,%ld,%ld,%ld,%ld,%d,%d,%s", w.tap + 1, CsvField(w.button).c_str(),
                      std::lround(w.storedTime * 1000), std::lround((w.storedTime + w.earliest) * 1000),
                      std::lround((w.storedTime + w.latest) * 1000), std::lround(w.WidthMs()), std::lround(w.MarginMs()),
                      int(w.openBefore), int(w.openAfter), w.without.outcome.c_str());
      else
        std::snprintf(cols, sizeof cols, "%d,%s,%ld,,,0,0,,,%s", w.tap + 1, CsvField(w.button).c_str(),
                      std::lround(w.storedTime * 1000), w.without.outcome.c_str());
      row(cols);
    }
  }
  // Closing flushes the buffer first, so the test below also catches a disk that fills up on the
  // last write.
  csv.close();
  if (!csv) {
    error = "cannot write " + file;
    return false;
  }
  return true;
}

int RunAnalyze(const AnalyzeOptions& options, const app::CommonOptions& common) {
  // A worker leaves here, before any planning, so it never starts a pool of its own.
  if (options.worker) return app::ServeLevelRuns(common);
  auto started = std::chrono::steady_clock::now();
  SweepGrid grid{options.stepMs / 1000.0, options.spanMs / 1000.0};

  // The levels and their solutions, read once in this process.
  std::vector<LevelPlan> plans;
  {
    // This boot serves only to read the levels and solutions and is released at the end of the
    // block, before the pool starts. The plans therefore hold their own copies of ident and
    // solution.
    auto play = app::BootForLevels(common);
    if (!play) return app::EXIT_USAGE;
    engine::Log::SetConsoleEnabled(false);
    LevelRunner runner(*play->boot->engine);
    std::string error;
    if (!runner.Boot(error)) {
      std::cerr << "tovrik: " << error << "\n";
      return app::EXIT_RUNTIME;
    }
    int count = runner.LevelCount();
    // The level count is known only once the game has booted, so a number that passed the option's
    // wide range, such as 500 in a game of 40 levels, is refused here.
    if (options.level < 0 || options.level > count) {
      throw app::UsageError("there is no level " + std::to_string(options.level) + " (levels 1 to " + std::to_string(count) + ")");
    }
    auto* data = ru::tovrik::game::Data::GameStaticDataContainer::Current();
    for (int index = 0; index < count; ++index) {
      if (options.level > 0 && index != options.level - 1) continue;
      auto level = data->GetLevelByIndex(index);
      std::string ident = level ? level->Ident : "";
      auto solution = TapScript::LoadSolution(ident, error);
      if (!solution) {
        std::cerr << "tovrik: level " << index + 1 << " (" << ident << "): " << error << "; analysed without taps\n";
        // The empty script keeps the level in the plan, so it still gets its JSON line and CSV
        // row. A missing solution alone does not change the exit code.
        solution = TapScript{};
      }
      plans.push_back({index, ident, *solution, PlanSweep(*solution, grid)});
    }
  }

  std::vector<app::LevelRunRequest> requests;
  for (auto& plan : plans) {
    // Taken before the level's runs are appended, so it is the index of the first one: with 10
    // runs for one level and 25 for the next, first is 0 and then 10.
    plan.first = requests.size();
    for (const auto& run : plan.runs)
      requests.push_back({plan.index, run.script, options.fps, run.script.timeLimit.value_or(options.timeLimit)});
  }
  int jobs = options.jobs > 0 ? options.jobs : app::LevelRunPool::DefaultJobs();
  std::cerr << "analyze-levels: " << plans.size() << " levels, " << requests.size() << " runs on " << jobs << " workers\n";
  app::LevelRunPool pool(common, jobs);
  int lastPercent = -1;
  auto outcomes = pool.RunAll(requests, [&](size_t done, size_t total) {
    int percent = int(done * 100 / total);
    // Compares tens, so going from 19 to 20 prints and from 20 to 21 does not. Integer division
    // turns the initial -1 into 0, so 0 to 9 % print nothing.
    if (percent / 10 != lastPercent / 10) std::cerr << "analyze-levels: " << percent << " %\n";
    lastPercent = percent;
  });
  // A stopped sweep is dropped whole: no level is analysed, no JSON is printed and no file is
  // written.
  if (app::StopRequested()) return app::StopExitCode();
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

  std::vector<LevelAnalysis> analyses;
  size_t errors = 0;
  std::string firstError;
  for (const auto& plan : plans) {
    // Needs one outcome per request, in request order: first 10 with 25 runs takes positions 10 to
    // 34, and mine[i] then belongs to plan.runs[i].
    std::vector<RunOutcome> mine(outcomes.begin() + long(plan.first), outcomes.begin() + long(plan.first + plan.runs.size()));
    // The && skips the increment for other outcomes, so errors counts just the failed runs, and
    // the text is kept for the first of them alone.
    for (const auto& o : mine)
      if (o.outcome == "error" && errors++ == 0) firstError = "level " + std::to_string(plan.index + 1) + ": " + o.detail;
    analyses.push_back(AnalyzeSweep(plan.index, plan.ident, plan.solution, grid, plan.runs, mine));
    std::cout << analyses.back().ToJson().dump() << "\n";
  }

  // What a designer looks at first: narrow taps, dents in the difficulty curve, design errors.
  nlohmann::ordered_json summary{{"kind", "summary"}, {"levels", plans.size()}, {"runs", requests.size()},
                                 {"failedRuns", errors}, {"jobs", jobs}, {"seconds", std::round(seconds * 10) / 10}};
  nlohmann::ordered_json narrow = nlohmann::ordered_json::array(), dents = nlohmann::ordered_json::array(),
                         broken = nlohmann::ordered_json::array();
  for (size_t i = 0; i < analyses.size(); ++i) {
    const auto& a = analyses[i];
    for (const auto& w : a.taps)
      if (w.WidthMs() < 100) narrow.push_back({{"level", a.levelIndex + 1}, {"tap", w.tap + 1}, {"widthMs", std::lround(w.WidthMs())}});
    // The unrounded values are compared, so 3.001 after 3.004 counts as a dent though both are
    // reported as 3. The first analysed level has no predecessor, so with --level the list stays
    // empty.
    if (i > 0 && a.difficulty < analyses[i - 1].difficulty)
      dents.push_back({{"level", a.levelIndex + 1}, {"difficulty", std::round(a.difficulty * 100) / 100},
                       {"previous", std::round(analyses[i - 1].difficulty * 100) / 100}});
    if (!a.designErrors.empty()) broken.push_back({{"level", a.levelIndex + 1}, {"errors", a.designErrors}});
  }
  summary["narrowTaps"] = narrow;
  summary["difficultyDents"] = dents;
  summary["designErrors"] = broken;

  std::string out = options.out;
  if (out.empty()) out = engine::platform::Paths::ForUser(common.dataDir).data + "/analysis";
  // With an error_code the call reports failure instead of throwing, and a folder that already
  // exists is no error.
  std::error_code ec;
  std::filesystem::create_directories(out, ec);
  std::string error;
  // Each step runs only if those before it worked, so error keeps the first reason. Files written
  // up to then stay in the folder.
  bool written = !ec && WriteCsv(out + "/levels.csv", analyses, error);
  if (written) written = app::DrawDifficultyChart(analyses, out, error);
  for (const auto& a : analyses)
    if (written) written = app::DrawLevelSweepChart(a, grid, out, error);
  if (!written) {
    // ec is asked first, because error is still empty when the folder could not be made.
    std::cerr << "tovrik: " << (ec ? "cannot create " + out + ": " + ec.message() : error) << "\n";
    std::cout << summary.dump() << "\n";
    return app::EXIT_RUNTIME;
  }
  summary["out"] = out;
  if (errors) std::cerr << "analyze-levels: " << errors << " runs could not be played (first: " << firstError << ")\n";
  std::cout << summary.dump() << "\n";
  std::cerr << "analyze-levels: " << requests.size() << " runs in " << summary["seconds"] << " s on " << jobs
            << " workers; CSV and charts in " << out << "\n";
  // Runs that could not be played do not hold back the CSV or the charts, but they still make the
  // command fail.
  return errors == 0 ? app::EXIT_OK : app::EXIT_RUNTIME;
}

app::CommandRegistrar registrar({"analyze-levels", "Sweep each tap of each level's solution over time: winning windows, design errors, difficulty",
                                 [](CLI::App& sub, app::CommonOptions& common) -> std::function<int()> {
                                   // Parsing fills the options after this lambda has returned, so
                                   // they live on the heap and the returned function shares their
                                   // ownership. common is held by reference and must outlive that
                                   // function.
                                   auto options = std::make_shared<AnalyzeOptions>();
                                   sub.add_option("--level", options->level, "Analyse only this level (1-based number)")->check(app::Within(1, 1e6));
                                   sub.add_option("--jobs", options->jobs, "Worker processes (default: the core count)")->check(app::Within(1, 1024));
                                   sub.add_option("--out", options->out, "Folder for the CSV and the charts (default: <data dir>/analysis)");
                                   sub.add_option("--step", options->stepMs, "Grid step in ms")->check(app::Within(1, 10000));
                                   sub.add_option("--span", options->spanMs, "Grid reach either side of each stored tap time, in ms")->check(app::Within(0, 10000));
                                   sub.add_option("--fps", options->fps, "Frames per second of the virtual clock")->check(app::Positive(app::MAX_FPS));
                                   sub.add_option("--time-limit", options->timeLimit, "Game seconds per run unless the solution says otherwise")->check(app::Positive(app::MAX_GAME_SECONDS));
                                   // Internal: the pool starts this program with --worker to play its runs.
                                   sub.add_flag("--worker", options->worker)->group("");
                                   return [options, &common]() -> int { return RunAnalyze(*options, common); };
                                 },
                                 13});

}  // namespace
