// tovrik sim: boots headless (null renderer, virtual clock), loads a scene and runs it; with --level it
// plays one level of the game with a tap script and prints what happened as JSON lines.
#include <filesystem>
#include <iostream>

#include "app/AppBoot.h"
#include "app/Arguments.h"
#include "app/CommandTable.h"
#include "app/LevelPlay.h"
#include "app/StopSignal.h"
#include "core/managers/GameManager.h"
#include "engine/core/Log.h"
#include "engine/platform/Quality.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include <cmath>

#include "core/utils/SceneObjectUtils.h"
#include "engine/core/Node.h"
#include "game/SampleSceneManager.h"
#include "game/data/GameStaticDataContainer.h"
#include "game/tools/LevelRunner.h"

namespace {

using ru::tovrik::game::tools::LevelRunner;
using ru::tovrik::game::tools::LevelRunOptions;
using ru::tovrik::game::tools::TapScript;

// Runs the game without a visible window in one of two modes, chosen by whether a level number was
// given. RunScene loads a scene, advances it for a set number of frames and fails if errors were
// logged. RunLevel prepares a tap script, boots, and then steps a LevelRunner until it ends or a
// stop is requested, taking pictures and printing node traces between steps. The runner must be
// booted before the level number can be checked or a stored solution looked up. In both modes a
// stop request, once the run has ended, decides the exit code ahead of the result.
struct SimOptions {
  std::string scene = "SampleScene";
  int frames = -1;
  double seconds = 2.0;
  double fps = 60.0;
  int level = 0;  // 1-based level number; 0: run the scene only
  std::string taps;
  bool solution = false;
  double timeLimit = 40.0;
  double after = 0.5;
  std::string shots;
  double shotEvery = 1.0;
  std::string trace;  // comma-separated node paths inside the level to print as the level plays
  double traceEvery = 0.5;
  int width = 720;
  int height = 1280;
  bool profile = false;
  int quality = -1;  // -1: the engine's default level
};

// The frame-time distribution of a level run and where the time went, as one JSON line.
nlohmann::ordered_json ProfileLine(const engine::FrameProfile& profile, double gameSeconds) {
  auto s = profile.Summarize();
  // Rounds to three decimals, so 16.66667 becomes 16.667.
  auto ms = [](double v) { return std::round(v * 1000.0) / 1000.0; };
  nlohmann::ordered_json share = nlohmann::ordered_json::object();
  // The index is cast straight to ProfileSection, so the order of the share array must match that
  // enum.
  for (size_t i = 0; i < s.share.size(); ++i)
    share[engine::ProfileSectionName(engine::ProfileSection(i))] = std::round(s.share[i] * 1000.0) / 1000.0;
  // The realtime field is game seconds per profiled second, rounded to a whole number: 40 game
  // seconds in 2 s gives 20. It is 0 when no time was recorded, which avoids a division by zero.
  return {{"kind", "profile"},
          {"frames", s.frames},
          {"median_ms", ms(s.medianMs)},
          {"p99_ms", ms(s.p99Ms)},
          {"worst_ms", ms(s.worstMs)},
          {"worst_frame", s.worstFrame},
          {"mean_ms", ms(s.meanMs)},
          {"realtime", s.totalSeconds > 0 ? std::round(gameSeconds / s.totalSeconds) : 0.0},
          {"share", share}};
}

int RunScene(const SimOptions& options, app::CommonOptions& common) {
  auto boot = app::BootEngine(common, true);
  if (!boot) return app::EXIT_RUNTIME;
  auto& engine = *boot->engine;
  // A scene whose objects throw while they start is a game that did not boot.
  int failures = 0;
  // Added after the boot, so only errors logged from the scene load onwards are counted.
  int listener = engine::Log::AddListener([&failures](engine::LogLevel level, const std::string&) {
    if (level >= engine::LogLevel::Error) ++failures;
  });
  // Removes the listener on every return path. It is declared after failures and is therefore
  // destroyed first, so the listener never holds a reference to a dead counter.
  struct Unlisten {
    int id;
    ~Unlisten() { engine::Log::RemoveListener(id); }
  } unlisten{listener};
  if (!app::LoadStartScene(engine, options.scene)) return app::EXIT_RUNTIME;
  engine::Log::Info("sim: scene \"" + engine.activeScene().name() + "\" loaded");
  // In one-second slices so that a stop signal ends a long run promptly.
  double frames = options.frames >= 0 ? options.frames : std::ceil(options.seconds * options.fps - 1e-9);
  // At least one frame, because a rate below 1 truncates to 0 and the loop would never advance.
  int slice = std::max(1, int(options.fps));
  // The last slice is cut to what remains: 150 frames at 60 fps run as 60, 60 and 30.
  for (double done = 0; done < frames && !app::StopRequested(); done += slice)
    engine.RunFrames(int(std::min<double>(slice, frames - done)), options.fps);
  engine::Log::Info("sim: ran " + std::to_string(engine.frameCount()) + " frames, " + std::to_string(engine.time().time) + " s");
  // The instance is null when the scene created no GameManager, and the list is then left out.
  if (auto* root = ru::tovrik::core::GameManager::instance) {
    std::string names;
    for (auto& [type, manager] : root->managers())
      names += (names.empty() ? "" : ", ") + ru::tovrik::core::FullTypeName(typeid(*manager));
    engine::Log::Info("sim: managers: " + names);
  }
  // Sent before the failure count is read, so errors logged while the game quits also count.
  engine.SendApplicationQuit();
  if (app::StopRequested()) return app::StopExitCode();
  if (failures > 0) {
    std::cerr << "tovrik: the game logged " << failures << " error" << (failures == 1 ? "" : "s") << " (see the log)\n";
    return app::EXIT_RUNTIME;
  }
  return app::EXIT_OK;
}

// Plays one level and prints JSON lines: traces as it goes, then the result, then the profile if
// asked for. A level that is not won still exits with EXIT_OK, because only the outcome "error" is
// a failure.
int RunLevel(const SimOptions& options, app::CommonOptions& common) {
  LevelRunOptions run;
  // The option counts from 1 and the runner from 0, so level 3 is index 2.
  run.levelIndex = options.level - 1;
  run.timeLimit = options.timeLimit;
  run.fps = options.fps;
  run.afterWinSeconds = options.after;
  std::string error;
  // Read before the boot, so a bad script is reported as a usage error without starting the
  // engine.
  if (!options.taps.empty()) {
    auto script = app::ReadTapScriptArgument(options.taps, error);
    if (!script) {
      std::cerr << "tovrik: " << error << "\n";
      return app::EXIT_USAGE;
    }
    run.script = *script;
  }
  auto play = app::BootForLevels(common);
  if (!play) return app::EXIT_RUNTIME;
  // Keeps log lines off the console, where the JSON lines are printed.
  engine::Log::SetConsoleEnabled(false);
  engine::Engine& engine = *play->boot->engine;
  bool drawing = false;
  if (!options.shots.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(options.shots, ec);
    engine::WindowOptions window;
    window.visible = false;
    window.width = options.width;
    window.height = options.height;
    window.vsync = false;
    window.cacheFolder = play->boot->paths.cache;
    auto& rs = engine.Service<engine::RenderSystem>();
    // Failure here is not fatal. The level is still played, and snap does nothing while drawing is
    // false.
    drawing = rs.StartWindow(window, error);
    if (drawing) rs.SetSize(options.width, options.height);
    else std::cerr << "tovrik: no pictures (" << error << ")\n";
    if (drawing && options.quality >= 0) {
      // Pinned: the ceiling keeps the adaptive controller from raising it on the steady virtual clock.
      auto& quality = engine.Service<engine::platform::Quality>();
      quality.SetCeiling(options.quality);
      quality.SetLevel(options.quality);
    }
  }
  LevelRunner runner(engine);
  if (!runner.Boot(error)) {
    std::cerr << "tovrik: " << error << "\n";
    return app::EXIT_RUNTIME;
  }
  // This check has to wait for the runner's boot, which makes the level count available; the
  // option's own check only sets a broad limit. It also protects the level lookup below from an
  // index out of range.
  if (options.level < 1 || options.level > runner.LevelCount())
    throw app::UsageError("there is no level " + std::to_string(options.level) + " (levels 1 to " +
                          std::to_string(runner.LevelCount()) + ")");
  // The solution is found through the level's Ident in the static data, so it is loaded after the
  // boot and the range check. --solution and --taps exclude each other, so no script given by the
  // user is replaced here.
  if (options.solution) {
    std::string ident = ru::tovrik::game::Data::GameStaticDataContainer::Current()->GetLevelByIndex(run.levelIndex)->Ident;
    auto script = TapScript::LoadSolution(ident, error);
    if (!script) {
      std::cerr << "tovrik: " << error << "\n";
      return app::EXIT_RUNTIME;
    }
    run.script = *script;
  }
  int shot = 0;
  double nextShot = 0.0;
  auto snap = [&](bool force) {
    // Elapsed time is compared with a small tolerance, since a sum of frame steps can land just
    // under the due time and delay the picture by a frame.
    if (!drawing || (!force && runner.elapsed() + 1e-9 < nextShot)) return;
    char name[64];
    // Zero padding keeps the files in playing order when sorted by name. Shot 0 of level 3 at 1.5
    // s becomes "/level03-00-001.5s.png".
    std::snprintf(name, sizeof name, "/level%02d-%02d-%05.1fs.png", options.level, shot++, runner.elapsed());
    engine.Service<engine::RenderSystem>().SaveScreenshot(options.shots + name);
    // Advances from the planned time and not the actual one, so small delays do not add up. Forced
    // pictures move the schedule on too.
    nextShot += options.shotEvery;
  };
  std::vector<std::string> traced;
  // Splits at commas and drops empty pieces: "A,,B/C" gives "A" and "B/C". After the last piece,
  // start lies past the end and the loop stops.
  for (size_t start = 0; start < options.trace.size();) {
    size_t comma = options.trace.find(',', start);
    if (comma == std::string::npos) comma = options.trace.size();
    if (comma > start) traced.push_back(options.trace.substr(start, comma - start));
    start = comma + 1;
  }
  double nextTrace = 0.0;
  auto trace = [&] {
    if (traced.empty() || runner.elapsed() + 1e-9 < nextTrace) return;
    // Moves by a fixed interval, as the picture schedule does, so the trace times do not drift.
    nextTrace += options.traceEvery;
    auto* controller = ru::tovrik::core::GameManager::instance->GetManager<ru::tovrik::game::SampleSceneManager>();
    for (const auto& path : traced) {
      // Looked up again for each trace, so no node pointer is kept while the level changes. If the
      // level or the node is absent, the line is still printed, without position and euler.
      engine::Node* node = controller->level() ? ru::tovrik::core::Utils::SceneObjectUtils::FindDescendentByPath(controller->level(), path) : nullptr;
      nlohmann::ordered_json j{{"kind", "trace"}, {"time", std::round(runner.elapsed() * 100) / 100}, {"node", path}};
      if (node) {
        glm::vec3 p = node->position(), e = node->eulerAngles();
        j["position"] = {std::round(p.x * 100) / 100, std::round(p.y * 100) / 100, std::round(p.z * 100) / 100};
        j["euler"] = {std::round(e.x), std::round(e.y), std::round(e.z)};
      }
      std::cout << j.dump() << "\n";
    }
  };
  // The engine is given a pointer to this local, so it must be detached before the function
  // returns normally.
  engine::FrameProfile profile;
  double profileStart = 0.0;
  // If Begin fails, nothing is stepped, but Finish below still supplies the result to print.
  if (runner.Begin(run)) {
    if (options.profile) {
      // Attached after Begin, so the work of starting the level stays out of the frame times. The
      // game time is noted at the same point so that both cover the same span.
      engine.SetProfile(&profile);
      profileStart = engine.time().time;
    }
    // Records the nodes before the first step, which gives later lines a starting state to compare
    // with.
    trace();
    // The first picture after the first frame of the level (the last drawn frame is the scene before).
    bool first = true;
    // The step that returns false ends the loop before its picture is taken, which is why a forced
    // one follows.
    while (runner.Step() && !app::StopRequested()) {
      snap(first);
      first = false;
      trace();
    }
    snap(true);
  }
  // Detached before Finish, so later work does not enter the profile.
  engine.SetProfile(nullptr);
  auto result = runner.Finish();
  for (const auto& line : result.ToJsonLines()) std::cout << line << "\n";
  if (options.profile) std::cout << ProfileLine(profile, engine.time().time - profileStart).dump() << "\n";
  engine.SendApplicationQuit();
  if (app::StopRequested()) return app::StopExitCode();
  return result.outcome == "error" ? app::EXIT_RUNTIME : app::EXIT_OK;
}

app::CommandRegistrar registrar({"sim", "Run a scene, or play one level with a tap script, headless on the virtual clock",
                                 [](CLI::App& sub, app::CommonOptions& common) -> std::function<int()> {
                                   // Held by the returned function too, since the options are
                                   // parsed after this callback ends.
                                   auto options = std::make_shared<SimOptions>();
                                   sub.add_option("--scene", options->scene, "Scene name or build index");
                                   // --frames and --seconds exclude each other, so the run length
                                   // has a single source.
                                   auto* frames = sub.add_option("--frames", options->frames, "Frames to run")
                                                      ->check(app::Within(1, app::MAX_GAME_SECONDS * app::MAX_FPS));
                                   sub.add_option("--seconds", options->seconds, "Seconds of game time to run")
                                       ->check(app::Positive(app::MAX_GAME_SECONDS))
                                       ->excludes(frames);
                                   sub.add_option("--fps", options->fps, "Frames per second of the virtual clock")->check(app::Positive(app::MAX_FPS));
                                   sub.add_option("--level", options->level, "Play this level (1-based number) and print the outcome as JSON lines")
                                       ->check(app::Within(1, 1e6));
                                   auto* taps = sub.add_option("--taps", options->taps, "Tap script for --level: a file or inline JSON");
                                   sub.add_flag("--solution", options->solution, "Play --level with its stored solution")->excludes(taps);
                                   sub.add_option("--time-limit", options->timeLimit, "Game seconds before a level run gives up")
                                       ->check(app::Positive(app::MAX_GAME_SECONDS));
                                   sub.add_option("--after", options->after, "Game seconds to keep playing after the outcome")
                                       ->check(app::Within(0, app::MAX_GAME_SECONDS));
                                   sub.add_option("--shots", options->shots, "Folder for offscreen pictures of a level run");
                                   sub.add_option("--shot-every", options->shotEvery, "Game seconds between pictures")
                                       ->check(app::Positive(app::MAX_GAME_SECONDS));
                                   sub.add_option("--trace", options->trace, "Node paths in the level (comma-separated) whose positions to print");
                                   sub.add_option("--trace-every", options->traceEvery, "Game seconds between trace lines")
                                       ->check(app::Positive(app::MAX_GAME_SECONDS));
                                   app::AddPictureSize(sub, options->width, options->height);
                                   // The upper limit comes from the engine's level count, so it
                                   // follows that count if levels are added.
                                   sub.add_option("--quality", options->quality,
                                                  "With --shots: draw at this quality level (0 lowest to 5 highest)")
                                       ->check(app::Within(0, engine::platform::Quality::levelCount() - 1));
                                   sub.add_flag("--profile", options->profile,
                                                "With --level: print the frame-time distribution (median, p99, worst) and the "
                                                "shares of physics, components, UI and rendering");
                                   return [options, &common]() -> int {
                                     // Without --level the value stays 0 and the scene mode runs.
                                     // That mode reads only the scene, frames, seconds and fps
                                     // options.
                                     return options->level > 0 ? RunLevel(*options, common) : RunScene(*options, common);
                                   };
                                 },
                                 10});

}  // namespace
