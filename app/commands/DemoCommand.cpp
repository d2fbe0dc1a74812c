// tovrik demo: the game offscreen on the virtual clock, writing screenshots of key moments and a replay GIF.
#include <filesystem>
#include <iostream>

#include "app/AppBoot.h"
#include "app/Arguments.h"
#include "app/CommandTable.h"
#include "app/LevelPlay.h"
#include "app/StopSignal.h"
#include "app/desktop/DesktopLoop.h"
#include "app/desktop/Showcase.h"
#include "engine/core/Log.h"
#include "engine/platform/Quality.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"
#include "engine/scene/Scene.h"
#include "game/data/GameStaticDataContainer.h"
#include "game/tools/LevelRunner.h"
#include "packages/audio/AudioSystem.h"
#include "packages/gif/GifEncoder.h"
#include "publisher/DesktopSdk.h"

namespace {

// The demo draws at the look the levels were made with unless told otherwise: its peak memory is set at
// start-up (the GL driver and its compiler), a lower level saves only a few megabytes and shows in the
// stills.
constexpr int DEMO_QUALITY = engine::platform::Quality::DEFAULT_LEVEL;

struct DemoOptions {
  std::string out;
  int levels = 3;           // the first levels, played with their stored solutions
  std::string scene;        // instead: play this scene for `seconds`
  double seconds = 8.0;
  double fps = 30.0;
  int width = 720;
  int height = 1280;
  bool gif = true;
  int quality = DEMO_QUALITY;
};

// Keeps every third drawn frame, downscaled on the GPU and packed, for the replay GIF.
struct ReplayRecorder {
  static constexpr size_t MAX_FRAMES = 240;
  std::vector<gif::PackedFramePtr> frames;
  int listener = 0;
  void Attach(engine::RenderSystem& rs) {
    listener = rs.AddFrameListener(
        [this](const engine::FrameImage& image) {
          gif::GifFrame frame;
          frame.width = image.width;
          frame.height = image.height;
          frame.rgba.resize(size_t(image.width) * image.height * 4);
          if (image.rgba->size() < frame.rgba.size()) return;
          size_t row = size_t(image.width) * 4;
          for (int y = 0; y < image.height; ++y)  // the renderer's rows go bottom up
            std::copy_n(image.rgba->data() + (image.height - 1 - y) * row, row, frame.rgba.data() + y * row);
          if (auto packed = gif::PackedFrame::Pack(frame)) frames.push_back(std::move(packed));
        },
        [this, &rs] { return rs.framesDrawn() % 3 == 0 && frames.size() < MAX_FRAMES; },
        [](int width, int height) {
          // At most 270 x 480, keeping the aspect (a thin capture must not become a frame thousands of rows high).
          double scale = std::min({1.0, 270.0 / width, 480.0 / height});
          return glm::ivec2(std::max(1, int(width * scale)), std::max(1, int(height * scale)));
        });
  }
  void Save(engine::RenderSystem& rs, const std::string& file, double fps) {
    if (listener) rs.RemoveFrameListener(listener);
    listener = 0;
    if (frames.empty()) return;
    gif::GifEncodeOptions encode;
    encode.framesPerSecond = std::max(1, int(fps / 3));
    encode.cancel = &app::StopFlag();
    std::string error;
    // Handed over: each frame is freed once written.
    if (gif::EncodeGif(std::exchange(frames, {}), file, encode, error)) std::cout << "demo: replay " << file << "\n";
    else std::cout << "demo: no replay GIF (" << error << ")\n";
  }
};

bool StartPictures(engine::RenderSystem& rs, const DemoOptions& options, const app::Boot& boot) {
  engine::WindowOptions window;
  window.cacheFolder = boot.paths.cache;
  window.visible = false;
  window.width = options.width;
  window.height = options.height;
  window.vsync = false;
  std::string error;
  if (!rs.StartWindow(window, error)) {
    std::cout << "demo: no OpenGL (" << error << "): playing without pictures\n";
    return false;
  }
  rs.SetSize(options.width, options.height);
  auto& quality = engine::platform::Quality::Current();
  quality.SetCeiling(options.quality);
  quality.SetLevel(options.quality);
  return true;
}

// The first levels of the real game with their stored solutions, on a fresh store (the player's own
// progress is never touched): a picture at the start of each level, after each tap and at the outcome.
// The demo is heard too: through the device SDL opens, with the player's desktop sound settings.
void OpenSound(app::Boot& boot) {
  auto& sound = boot.engine->Service<audio::AudioSystem>();
  sound.OpenDevice();
  app::desktop::DesktopSettings::Load(app::desktop::DesktopSettings::FileIn(boot.paths.data)).sound.ApplyTo(sound);
}

int RunLevels(const DemoOptions& options, app::CommonOptions& common, const std::string& out) {
  using ru::tovrik::game::tools::LevelRunner;
  using ru::tovrik::game::tools::LevelRunOptions;
  using ru::tovrik::game::tools::TapScript;
  auto play = app::BootForLevels(common);
  if (!play) return app::EXIT_RUNTIME;
  engine::Engine& engine = *play->boot->engine;
  // The playtest records of the demo player go to the command's state folder, as in `tovrik play`.
  ru::tovrik::publisher::InstallDesktopSdk(engine, native_sdk::AdsMode::Ok,
                                           play->boot->paths.state + "/" + native_sdk::PlaytestLog::FILE_NAME);
  OpenSound(*play->boot);
  auto& rs = engine.Service<engine::RenderSystem>();
  bool drawing = StartPictures(rs, options, *play->boot);
  LevelRunner runner(engine);
  std::string error;
  if (!runner.Boot(error)) {
    std::cout << "demo: the game does not start: " << error << "\n";
    return app::EXIT_RUNTIME;
  }
  int count = std::min(options.levels, runner.LevelCount());
  int shots = 0, won = 0;
  auto shoot = [&](int level, const std::string& moment) {
    if (!drawing) return;
    char name[96];
    std::snprintf(name, sizeof name, "demo-%02d-level%02d-%s.png", ++shots, level + 1, moment.c_str());
    std::string file = out + "/" + name;
    if (rs.SaveScreenshot(file)) std::cout << "demo: screenshot " << file << "\n";
  };
  ReplayRecorder replay;
  if (drawing && options.gif) replay.Attach(rs);
  for (int index = 0; index < count && !app::StopRequested(); ++index) {
    LevelRunOptions run;
    run.levelIndex = index;
    run.fps = options.fps;
    run.timeLimit = 40.0;
    run.afterWinSeconds = 1.5;
    // The level's identifier names its solution (read from the static data: a trial start would count as
    // a level start in the playtest records).
    auto level = ru::tovrik::game::Data::GameStaticDataContainer::Current()->GetLevelByIndex(index);
    std::string ident = level ? level->Ident : "";
    auto solution = TapScript::LoadSolution(ident, error);
    if (solution) run.script = *solution;
    else std::cout << "demo: level " << index + 1 << " has no solution (" << error << "); playing without taps\n";
    if (!runner.Begin(run)) {
      std::cout << "demo: level " << index + 1 << ": " << runner.result().error << "\n";
      continue;
    }
    std::cout << "demo: level " << index + 1 << " (" << ident << ")\n";
    engine.RunFrames(2, options.fps);
    shoot(index, "start");
    size_t taps = 0;
    std::string outcome = "none";
    while (runner.Step() && !app::StopRequested()) {
      if (runner.result().taps.size() > taps) {
        taps = runner.result().taps.size();
        shoot(index, "tap" + std::to_string(taps));
      }
      if (runner.result().outcome != outcome) {
        outcome = runner.result().outcome;
        shoot(index, outcome);
      }
    }
    auto result = runner.Finish();
    shoot(index, "end");
    if (result.won()) ++won;
    std::cout << "demo: level " << index + 1 << ": " << result.outcome << " at " << result.outcomeTime << " s\n";
    if (index == 0 && drawing && options.gif) replay.Save(rs, out + "/demo-replay.gif", options.fps);
  }
  replay.Save(rs, out + "/demo-replay.gif", options.fps);
  engine.SendApplicationQuit();
  if (app::StopRequested()) {
    std::cout << "demo: stopped\n";
    return app::StopExitCode();
  }
  std::cout << "demo: done, " << won << " of " << count << " levels won; pictures in " << out << "\n";
  return 0;
}

int RunDemo(const DemoOptions& options, app::CommonOptions& common) {
  auto boot = app::BootEngine(common, true);
  if (!boot) return app::EXIT_RUNTIME;
  engine::Engine& engine = *boot->engine;
  std::string out = options.out.empty() ? boot->paths.data + "/demo" : options.out;
  std::error_code ec;
  std::filesystem::create_directories(out, ec);
  if (ec) {
    std::cerr << "tovrik: cannot create " << out << ": " << ec.message() << "\n";
    return app::EXIT_RUNTIME;
  }
  if (options.scene.empty()) {
    boot.reset();
    return RunLevels(options, common, out);
  }
  ru::tovrik::publisher::InstallDesktopSdk(engine, native_sdk::AdsMode::Ok, boot->paths.state + "/" + native_sdk::PlaytestLog::FILE_NAME);
  OpenSound(*boot);
  auto& rs = engine.Service<engine::RenderSystem>();
  bool drawing = StartPictures(rs, options, *boot);

  if (!app::LoadStartScene(engine, options.scene)) return app::EXIT_RUNTIME;
  if (app::desktop::EnsureCamera(engine)) std::cout << "demo: the scene has no camera; showing the sample level\n";
  std::cout << "demo: playing \"" << engine.activeScene().name() << "\" for " << options.seconds << " s\n";

  ReplayRecorder replay;
  if (drawing && options.gif) replay.Attach(rs);

  int shots = 0;
  auto shoot = [&](const std::string& moment) {
    if (!drawing) return;
    char name[64];
    std::snprintf(name, sizeof name, "demo-%02d-%s.png", ++shots, moment.c_str());
    std::string file = out + "/" + name;
    if (rs.SaveScreenshot(file)) std::cout << "demo: screenshot " << file << "\n";
  };
  engine.RunFrames(3, options.fps);
  shoot("start");
  double step = 2.0;
  for (double t = step; t < options.seconds; t += step) {
    engine.RunFor(step, options.fps);
    shoot(std::to_string(int(t)) + "s");
    if (engine.quitRequested() || app::StopRequested()) break;
  }
  if (!app::StopRequested()) engine.RunFor(std::max(0.0, options.seconds - engine.time().unscaledTime), options.fps);
  shoot("end");
  replay.Save(rs, out + "/demo-replay.gif", options.fps);
  engine.SendApplicationQuit();
  if (app::StopRequested()) {
    std::cout << "demo: stopped\n";
    return app::StopExitCode();
  }
  std::cout << "demo: done, " << engine.frameCount() << " frames; pictures in " << out << "\n";
  return 0;
}

app::CommandRegistrar registrar({"demo", "Play offscreen and write screenshots and a replay GIF",
                                 [](CLI::App& sub, app::CommonOptions& common) -> std::function<int()> {
                                   auto options = std::make_shared<DemoOptions>();
                                   sub.add_option("--out", options->out, "Folder for the pictures (default: <data dir>/demo)");
                                   sub.add_option("--levels", options->levels, "How many of the first levels to play with their solutions")
                                       ->check(app::Within(1, 1e6));
                                   sub.add_option("--scene", options->scene, "Play this scene (name or build index) for --seconds instead");
                                   sub.add_option("--seconds", options->seconds, "Seconds of game time to play a --scene")
                                       ->check(app::Positive(app::MAX_GAME_SECONDS));
                                   sub.add_option("--fps", options->fps, "Frames per second of the virtual clock")->check(app::Positive(app::MAX_FPS));
                                   app::AddPictureSize(sub, options->width, options->height);
                                   sub.add_option("--quality", options->quality,
                                                  "Draw at this quality level (0 lowest to 5 highest)")
                                       ->check(app::Within(0, engine::platform::Quality::levelCount() - 1));
                                   sub.add_flag("!--no-gif", options->gif, "Do not write the replay GIF");
                                   return [options, &common]() -> int { return RunDemo(*options, common); };
                                 },
                                 2});

}  // namespace
