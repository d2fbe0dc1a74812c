// tovrik check-levels: plays every authored level headless with its stored solution (it must be won, and
// on a level with a skin bearer the bearer must be saved) and without any tap (it must not be won).
#include <cstdio>
#include <iostream>
#include <vector>

#include "app/Arguments.h"
#include "app/CommandTable.h"
#include "app/StopSignal.h"
#include "app/LevelPlay.h"
#include "engine/core/Log.h"
#include "game/tools/LevelRunner.h"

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
};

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
                                   return [options, &common]() -> int { return RunCheck(*options, common); };
                                 },
                                 12});

}  // namespace
