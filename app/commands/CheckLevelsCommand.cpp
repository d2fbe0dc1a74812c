// tovrik check-levels: plays every authored level headless with its stored solution (it must be won, and
// on a level with a skin bearer the bearer must be saved) and without any tap (it must not be won). The
// solution must also keep winning with each tap moved a little earlier or later (by up to --margin ms, in
// steps of 20 ms, at the highest frame rate), so that a player who is that close still wins.
// With --framing it plays each level's first second at 720 x 1280 instead and reports how it fills the
// screen, one JSON line a level.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <map>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/Arguments.h"
#include "app/CommandTable.h"
#include "app/StopSignal.h"
#include "app/LevelPlay.h"
#include "app/LevelRunPool.h"
#include "core/managers/GameManager.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "game/SampleSceneManager.h"
#include "game/core/Character.h"
#include "game/data/GameStaticDataContainer.h"
#include "game/tools/FramingReport.h"
#include "game/tools/LevelRunner.h"
#include "game/tools/LevelSweep.h"

namespace {

using ru::tovrik::game::tools::LevelRunner;
using ru::tovrik::game::tools::LevelRunOptions;
using ru::tovrik::game::tools::LevelRunResult;
using ru::tovrik::game::tools::TapScript;

struct CheckOptions {
  int level = 0;             // 1-based level number; 0: all
  double timeLimit = 40.0;   // game seconds per run unless the solution says otherwise
  std::vector<double> fps{30.0, 60.0};  // the solution must win at each of these frame rates
  bool verbose = false;
  double marginMs = 40.0;  // each tap may slip this far either way and still win
  int jobs = 0;            // worker processes for the margin runs; 0: the core count
  bool framing = false;    // report the framing of each level instead
};

// Smallest framing a level may have on a 720 x 1280 screen: a hero a player reads at a glance, buttons a
// thumb hits (48 dp), a level that fills the screen.
constexpr float kMinHeroPx = 110.0f;
constexpr float kMinButtonPx = 96.0f;
constexpr float kMinBoundsW = 0.8f;
constexpr float kMinBoundsH = 0.35f;
constexpr int kFramingWidth = 720;
constexpr int kFramingHeight = 1280;

// The margin runs of every level in [first, last], on worker processes: for each level, the reasons its
// solution sits too close to losing (none when it keeps its margin or has no solution).
std::map<int, std::vector<std::string>> MarginProblems(const CheckOptions& options, const app::CommonOptions& common, int first,
                                                       int last) {
  using ru::tovrik::game::tools::AnalyzeSweep;
  using ru::tovrik::game::tools::PlanSweep;
  using ru::tovrik::game::tools::SweepGrid;
  using ru::tovrik::game::tools::SweepRun;
  struct Planned {
    int index;
    std::string ident;
    TapScript solution;
    std::vector<SweepRun> runs;
    size_t start;
  };
  std::map<int, std::vector<std::string>> problems;
  if (options.marginMs <= 0) return problems;
  SweepGrid grid{std::min(0.02, options.marginMs / 1000.0), options.marginMs / 1000.0};
  double fps = *std::max_element(options.fps.begin(), options.fps.end());
  auto* data = ru::tovrik::game::Data::GameStaticDataContainer::Current();
  std::vector<Planned> planned;
  std::vector<app::LevelRunRequest> requests;
  for (int index = first; index <= last; ++index) {
    auto level = data ? data->GetLevelByIndex(index) : nullptr;
    std::string error;
    auto solution = level ? TapScript::LoadSolution(level->Ident, error) : std::nullopt;
    if (!solution || solution->taps.empty()) continue;
    Planned p{index, level->Ident, *solution, {}, requests.size()};
    // Only the solution and its moved taps: the runs without taps are checked below.
    for (auto& run : PlanSweep(*solution, grid))
      if (run.kind == SweepRun::Kind::Solution || run.kind == SweepRun::Kind::MovedTap) p.runs.push_back(std::move(run));
    for (const auto& run : p.runs) requests.push_back({index, run.script, fps, run.script.timeLimit.value_or(options.timeLimit)});
    planned.push_back(std::move(p));
  }
  app::LevelRunPool pool(common, options.jobs > 0 ? options.jobs : app::LevelRunPool::DefaultJobs());
  auto outcomes = pool.RunAll(requests);
  for (const auto& p : planned) {
    std::vector<ru::tovrik::game::tools::RunOutcome> mine(outcomes.begin() + long(p.start),
                                                          outcomes.begin() + long(p.start + p.runs.size()));
    auto analysis = AnalyzeSweep(p.index, p.ident, p.solution, grid, p.runs, mine);
    if (!analysis.solution.won) continue;  // reported by the plain solution runs
    for (const auto& w : analysis.taps) {
      if (w.MarginMs() + 1e-6 >= options.marginMs) continue;
      // The nearest time that loses, and how.
      const ru::tovrik::game::tools::TapWindow::Sample* losing = nullptr;
      for (const auto& sample : w.samples)
        if (!sample.outcome.won && (!losing || std::abs(sample.offset) < std::abs(losing->offset))) losing = &sample;
      if (!losing) continue;
      char text[256];
      std::snprintf(text, sizeof text,
                    "the solution sits within %.0f ms of losing: tap %d (%s at %.2f s) moved by %+.0f ms gives %s%s%s (at %.0f fps)",
                    options.marginMs, w.tap + 1, w.button.c_str(), w.storedTime, losing->offset * 1000,
                    losing->outcome.outcome.c_str(), losing->outcome.detail.empty() ? "" : " of the ",
                    losing->outcome.detail.c_str(), fps);
      problems[p.index].push_back(text);
    }
  }
  return problems;
}

std::string Describe(const LevelRunResult& r) {
  char text[160];
  if (r.outcome == "death") std::snprintf(text, sizeof text, "death of the %s at %.1f s", r.died.c_str(), r.outcomeTime);
  else if (r.outcome == "win") std::snprintf(text, sizeof text, "win at %.1f s%s", r.outcomeTime, r.bearerSaved() ? " (bearer saved)" : "");
  else if (r.outcome == "timeout") std::snprintf(text, sizeof text, "no result in %.0f s", r.outcomeTime);
  else std::snprintf(text, sizeof text, "%s: %s", r.outcome.c_str(), r.error.c_str());
  std::string out = text;
  for (const auto& tap : r.taps)
    if (!tap.accepted) out += "; tap on " + tap.button + " at " + std::to_string(tap.time).substr(0, 4) + " s: " + tap.problem;
  return out;
}

double Round(double v, double perUnit) { return std::round(v * perUnit) / perUnit; }

// One level's first second without taps, then its framing: one JSON line; true when it is framed well.
bool ReportFraming(LevelRunner& runner, engine::Engine& engine, int index, std::string& error) {
  engine.Service<engine::RenderSystem>().SetSize(kFramingWidth, kFramingHeight);
  LevelRunOptions run;
  run.levelIndex = index;
  run.timeLimit = 1.0;
  run.fps = 60.0;
  run.stop = &app::StopFlag();
  if (!runner.Begin(run)) {
    error = runner.result().error;
    return false;
  }
  while (runner.Step() && runner.elapsed() < 1.0) {
  }
  auto* root = ru::tovrik::core::GameManager::instance;
  auto* controller = root && root->HasManager<ru::tovrik::game::SampleSceneManager>()
                         ? root->GetManager<ru::tovrik::game::SampleSceneManager>()
                         : nullptr;
  engine::Camera* camera = engine::Camera::main();
  if (!camera || !controller || !controller->level() || !controller->character()) {
    runner.Finish();
    error = "no camera or no level to measure";
    return false;
  }
  auto framing = ru::tovrik::game::tools::MeasureFraming(*camera, controller->level(), controller->character()->node());
  runner.Finish();
  nlohmann::ordered_json line{{"kind", "framing"},
                              {"level", index + 1},
                              {"hero_px", Round(framing.heroPx, 10)},
                              {"button_px_min", Round(framing.buttonPxMin, 10)},
                              {"bounds_w", Round(framing.boundsW, 1000)},
                              {"bounds_h", Round(framing.boundsH, 1000)}};
  std::cout << line.dump() << "\n";
  return framing.heroPx >= kMinHeroPx && framing.buttons > 0 && framing.buttonPxMin >= kMinButtonPx &&
         framing.boundsW >= kMinBoundsW && framing.boundsH >= kMinBoundsH;
}

int RunCheck(const CheckOptions& options, const app::CommonOptions& common) {
  // Every run gets a fresh game (new engine, empty store), so no run inherits windows, timers or
  // progress from the one before.
  auto fresh = [&](std::unique_ptr<app::LevelPlayBoot>& play, std::unique_ptr<LevelRunner>& runner, std::string& error) {
    runner.reset();
    play.reset();
    play = app::BootForLevels(common);
    if (!play) return false;
    if (!options.verbose) engine::Log::SetConsoleEnabled(false);
    runner = std::make_unique<LevelRunner>(*play->boot->engine);
    return runner->Boot(error);
  };
  std::unique_ptr<app::LevelPlayBoot> play;
  std::unique_ptr<LevelRunner> runner;
  std::string error;
  if (!fresh(play, runner, error)) {
    std::cout << "check-levels: " << error << "\n";
    return app::EXIT_RUNTIME;
  }
  int count = runner->LevelCount();
  if (count == 0) {
    std::cout << "check-levels: the static data lists no level\n";
    return 1;
  }
  int first = options.level > 0 ? options.level - 1 : 0;
  int last = options.level > 0 ? options.level - 1 : count - 1;
  if (first >= count) {
    std::cout << "check-levels: there is no level " << options.level << " (" << count << " levels)\n";
    return app::EXIT_USAGE;
  }
  int failures = 0;
  if (options.framing) {
    for (int index = first; index <= last && !app::StopRequested(); ++index) {
      if (!fresh(play, runner, error)) {
        std::cout << "check-levels: " << error << "\n";
        return app::EXIT_RUNTIME;
      }
      if (!ReportFraming(*runner, *play->boot->engine, index, error)) {
        if (!error.empty()) std::cout << "check-levels: level " << index + 1 << ": " << error << "\n";
        error.clear();
        ++failures;
      }
    }
    std::cout.flush();
    return failures == 0 ? 0 : app::EXIT_RUNTIME;
  }
  // The margin runs go first, on every core; the plain runs below read their results.
  auto margins = MarginProblems(options, common, first, last);
  for (int index = first; index <= last && !app::StopRequested(); ++index) {
    LevelRunOptions run;
    run.stop = &app::StopFlag();
    run.levelIndex = index;
    run.timeLimit = options.timeLimit;
    run.fps = options.fps.front();
    if (!fresh(play, runner, error)) {
      std::cout << "check-levels: " << error << "\n";
      return app::EXIT_RUNTIME;
    }
    LevelRunResult blank = runner->Run(run);  // no taps
    std::string ident = blank.levelIdent;
    std::vector<std::string> problems;
    std::string solved = "no solution";
    auto solution = TapScript::LoadSolution(ident, error);
    if (!solution) {
      problems.push_back(error);
    } else {
      run.script = *solution;
      // The same taps must win whatever the frame rate (physics steps are fixed, the walking is per frame).
      for (double fps : options.fps) {
        run.fps = fps;
        if (!fresh(play, runner, error)) {
          std::cout << "check-levels: " << error << "\n";
          return app::EXIT_RUNTIME;
        }
        LevelRunResult played = runner->Run(run);
        std::string at = " at " + std::to_string(int(fps)) + " fps";
        if (fps == options.fps.front()) solved = Describe(played);
        if (!played.won()) problems.push_back("the solution does not win" + at + " (" + Describe(played) + ")");
        else if (played.bonus && !played.bearerSaved()) problems.push_back("the solution wins without saving the bearer" + at);
        for (const auto& tap : played.taps)
          if (!tap.accepted) problems.push_back("tap on " + tap.button + at + " not taken: " + tap.problem);
      }
    }
    for (const auto& p : margins[index]) problems.push_back(p);
    if (blank.outcome == "error") problems.push_back(blank.error);
    else if (blank.won()) problems.push_back("won without any tap");
    char head[96];
    std::snprintf(head, sizeof head, "level %02d %-10s %s%s", index + 1, ident.c_str(), problems.empty() ? "ok  " : "FAIL",
                  blank.bonus ? " [bonus]" : "");
    std::cout << head << " solution: " << solved << "; no taps: " << Describe(blank) << "\n";
    for (const auto& p : problems) std::cout << "    " << p << "\n";
    std::cout.flush();
    if (!problems.empty()) ++failures;
  }
  if (app::StopRequested()) {
    std::cout << "check-levels: stopped\n";
    return app::StopExitCode();
  }
  std::cout << "check-levels: " << (last - first + 1 - failures) << " of " << (last - first + 1) << " levels pass\n";
  return failures == 0 ? 0 : 1;
}

app::CommandRegistrar registrar({"check-levels", "Play every level with and without its solution and check the outcomes",
                                 [](CLI::App& sub, app::CommonOptions& common) -> std::function<int()> {
                                   auto options = std::make_shared<CheckOptions>();
                                   sub.add_option("--level", options->level, "Check only this level (1-based number)")->check(app::Within(1, 1e6));
                                   sub.add_option("--time-limit", options->timeLimit, "Game seconds per run")->check(app::Positive(app::MAX_GAME_SECONDS));
                                   sub.add_option("--fps", options->fps, "Frame rates of the virtual clock to win at (the first also plays the run without taps)")
                                       ->check(app::Positive(app::MAX_FPS));
                                   sub.add_flag("--verbose", options->verbose, "Show the game's log");
                                   sub.add_flag("--framing", options->framing,
                                                "Report how each level fills a 720x1280 screen after its first second "
                                                "(JSON lines); fail below the framing minimums");
                                   sub.add_option("--margin", options->marginMs, "How far (ms) each tap of a solution may move either way and still win")
                                       ->check(app::Within(20, 1000));
                                   sub.add_option("--jobs", options->jobs, "Worker processes for the margin runs (default: the core count)")
                                       ->check(app::Within(1, 1024));
                                   return [options, &common]() -> int { return RunCheck(*options, common); };
                                 },
                                 12});

}  // namespace
