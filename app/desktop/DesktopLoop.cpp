#include "app/desktop/DesktopLoop.h"

#include "app/Arguments.h"
#include "app/StopSignal.h"

#include "app/desktop/Gamepads.h"
#include "app/desktop/Showcase.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

#include <SDL2/SDL.h>

#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/platform/AutoQuality.h"
#include "engine/platform/Quality.h"
#include "engine/prefs/Prefs.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/RenderSystem.h"
#include "packages/audio/AudioSystem.h"
#include "packages/haptics/HapticsService.h"

namespace app::desktop {

namespace {

// Feedback switched off by the player.
class SilentHaptics final : public haptics::IHapticsService {
 public:
  bool IsSupported() override { return false; }
  void Notification(haptics::NotificationFeedback) override {}
  void Impact(haptics::ImpactFeedback) override {}
  void SelectionChanged() override {}
};

void ApplyVibration(bool on) { haptics::Haptics::SetService(on ? nullptr : std::make_shared<SilentHaptics>()); }

std::optional<engine::KeyCode> KeyFor(SDL_Keycode key) {
  using engine::KeyCode;
  switch (key) {
    case SDLK_ESCAPE: return KeyCode::Escape;
    case SDLK_AC_BACK: return KeyCode::Escape;
    case SDLK_SPACE: return KeyCode::Space;
    case SDLK_RETURN: return KeyCode::Return;
    case SDLK_BACKSPACE: return KeyCode::Backspace;
    case SDLK_TAB: return KeyCode::Tab;
    case SDLK_F11: return KeyCode::F11;
    case SDLK_F12: return KeyCode::F12;
    case SDLK_LALT: return KeyCode::LeftAlt;
    case SDLK_RALT: return KeyCode::RightAlt;
    case SDLK_a: return KeyCode::A;
    case SDLK_d: return KeyCode::D;
    case SDLK_s: return KeyCode::S;
    case SDLK_w: return KeyCode::W;
    case SDLK_LEFT: return KeyCode::LeftArrow;
    case SDLK_RIGHT: return KeyCode::RightArrow;
    case SDLK_UP: return KeyCode::UpArrow;
    case SDLK_DOWN: return KeyCode::DownArrow;
    default:
      if (key >= SDLK_0 && key <= SDLK_9) return KeyCode(int(KeyCode::Alpha0) + (key - SDLK_0));
      return std::nullopt;
  }
}

void FlushStore(engine::Engine& engine) {
  try {
    engine::Prefs::Current().Save();
  } catch (const std::exception& e) {
    engine::Log::Warning(std::string("Desktop: store not flushed: ") + e.what());
  }
}

}  // namespace

std::string ScreenshotFile(const std::string& picturesDir) {
  std::error_code ec;
  std::filesystem::create_directories(picturesDir, ec);  // made at the first picture (a failed save logs)
  std::time_t now = std::time(nullptr);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&now));
  std::string base = picturesDir + "/tovrik-" + stamp;
  std::string file = base + ".png";
  for (int i = 2; std::filesystem::exists(file); ++i) file = base + "-" + std::to_string(i) + ".png";
  return file;
}

int RunWindow(Boot& boot, const std::string& scene, int fixedQuality) {
  engine::Engine& engine = *boot.engine;
  std::string settingsFile = DesktopSettings::FileIn(boot.paths.data);
  DesktopSettings settings = DesktopSettings::Load(settingsFile);
  ApplyVibration(settings.vibration);
  // The sound device opens once the first frame is shown (probing the sound drivers costs tens of
  // milliseconds the player would otherwise wait through); music started before carries over to it.
  auto& sound = engine.Service<audio::AudioSystem>();
  settings.sound.ApplyTo(sound);

  auto& rs = engine.Service<engine::RenderSystem>();
  engine::WindowOptions window;
  window.title = "tovrik";
  window.width = settings.windowWidth;
  window.height = settings.windowHeight;
  window.fullscreen = settings.fullscreen;
  window.visible = true;
  window.cacheFolder = boot.paths.cache;
  // Where the first frames start on a software rasteriser (where the level matters most for start-up).
  window.qualityLevel = fixedQuality >= 0 ? fixedQuality
                        : settings.qualityLevel >= 0 ? settings.qualityLevel
                                                     : engine::platform::AutoQuality::SOFTWARE_FIRST_START_LEVEL;
  auto& quality = engine.Service<engine::platform::Quality>();
  if (quality.targetFrameRate() < 0) quality.SetTargetFrameRate(60);

  // The scene loads before the window is made: the GL driver is still loading on the window preload's
  // thread then, and the window would only wait for it. Loading draws nothing and asks nothing of the GPU
  // (what does, an image effect's check or the first upload, runs at the scene's first frame), so it sees
  // only the window's size.
  rs.SetSize(window.width, window.height);
  if (!LoadStartScene(engine, scene)) return 1;
  std::string error;
  if (!rs.StartWindow(window, error)) {
    std::cerr << "tovrik: cannot open the game window: " << error << "\n";
    return EXIT_RUNTIME;
  }
  auto* sdlWindow = static_cast<SDL_Window*>(rs.nativeWindow());
  auto syncSize = [&] {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(sdlWindow, &w, &h);
    if (w > 0 && h > 0 && (w != rs.width() || h != rs.height())) rs.SetSize(w, h);
  };
  syncSize();
  // The highest tier that holds the frame rate, with a tenth of the frame left for the rest of the system;
  // it starts where the last session settled (and climbs from there while frames have room to spare).
  std::optional<engine::platform::AutoQuality> autoQuality;
  if (fixedQuality >= 0) {
    quality.SetCeiling(fixedQuality);
    quality.SetLevel(fixedQuality);
  } else {
    using engine::platform::AutoQuality;
    autoQuality.emplace(quality, 1.0 / quality.targetFrameRate(),
                        AutoQuality::Memory{settings.qualityLevel, settings.qualityHeldBack},
                        rs.softwareRasteriser() ? AutoQuality::SOFTWARE_FIRST_START_LEVEL : AutoQuality::FIRST_START_LEVEL);
  }

  // After the arguments are checked: a driver that shows nothing (no display at all, or one asked for) would run the game invisibly forever.
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver && (std::string_view(driver) == "offscreen" || std::string_view(driver) == "dummy")) {
    std::cerr << "tovrik: no display to show the game window on (video driver \"" << driver
              << "\"); run it on a desktop, or watch the automatic demo offscreen with `tovrik demo` (as `make play` "
                 "does without a display)\n";
    return EXIT_RUNTIME;
  }
  if (EnsureCamera(engine)) engine::Log::Info("Desktop: the scene has no camera; showing the sample level");
  engine::Log::Info("Desktop: playing \"" + engine.activeScene().name() + "\" (" + rs.backendName() + ")");

  auto& input = engine.Service<engine::Input>();
  bool mouseDown = false;
  bool focused = true;
  auto toPointer = [&](float x, float y) {
    // Window coordinates (y down) to drawable pixels with y up from the bottom.
    int ww = 1, wh = 1;
    SDL_GetWindowSize(sdlWindow, &ww, &wh);
    float sx = float(rs.width()) / std::max(1, ww), sy = float(rs.height()) / std::max(1, wh);
    return glm::vec2(x * sx, float(rs.height()) - y * sy);
  };
  auto toggleFullscreen = [&] {
    settings.fullscreen = !settings.fullscreen;
    rs.SetFullScreen(settings.fullscreen);
    settings.Save(settingsFile);
  };
  auto setFocus = [&](bool on) {
    if (on == focused) return;
    focused = on;
    engine.SendApplicationFocus(on);
    engine.SendApplicationPause(!on);
    if (!on) FlushStore(engine);
  };

  // A loading scene's first frames (new meshes, first draws) say nothing about the tier.
  engine::EventToken restartQuality = 0;
  if (autoQuality)
    restartQuality =
        engine.scenes().sceneLoaded.Add([&](engine::Scene*, engine::LoadSceneMode) { autoQuality->Restart(); });

  // The start scene's first frames are not drawn while it is still placing objects (its managers start on
  // the second frame and put the level in then; their objects start on the next): a player would see an
  // empty, half-labelled screen before the level. A scene that keeps adding objects is drawn after a few.
  constexpr int MAX_SETTLING_FRAMES = 5;
  int settlingFrames = 0;
  int settleCheck = engine.AddPhaseCallback(engine::FramePhase::Render, engine::RenderSystem::DRAW_PRIORITY - 1, [&] {
    bool settling = rs.framesDrawn() == 0 && engine.startsPending() && settlingFrames < MAX_SETTLING_FRAMES;
    if (settling) ++settlingFrames;
    rs.SetDrawing(!settling);
  });

  // The frames before the first shown one are one frame long each on the game's clock, whatever their real
  // length (the boot, the start's loading, the driver's warm-up: it depends on the machine and its load), so
  // the first picture is the same on every start and the undrawn frames need no pacing. The caller holds a
  // real clock from its creation; it runs freely once a frame is shown (after the sound device and the
  // controllers start, so the next frame does not jump over that wait either), or after the settling frames.
  auto* startClock = dynamic_cast<engine::RealClock*>(&engine.clock());
  if (startClock && !startClock->held()) startClock = nullptr;
  int startFrames = 0;

  using clock = std::chrono::steady_clock;
  std::vector<double> settledCosts;  // drawn frames' costs once the tier is chosen, for the closing log line
  size_t keptFrames = 0;             // frames that kept the last picture
  // The controller subsystem starts once the first frame is shown: it scans the input devices (tens of
  // system calls) while the player would wait, and pads already plugged in are announced to it then.
  std::optional<Gamepads> gamepads;
  bool running = true;
  bool shown = false;
  while (running && !engine.quitRequested() && !StopRequested()) {
    auto frameStart = clock::now();
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      rs.ProcessPlatformEvent(&event);
      if (gamepads) gamepads->Handle(event, input);
      switch (event.type) {
        case SDL_QUIT:
          running = false;
          break;
        case SDL_WINDOWEVENT:
          if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || event.window.event == SDL_WINDOWEVENT_RESIZED) {
            syncSize();
            if (!settings.fullscreen) {
              SDL_GetWindowSize(sdlWindow, &settings.windowWidth, &settings.windowHeight);
            }
          } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST || event.window.event == SDL_WINDOWEVENT_MINIMIZED) {
            setFocus(false);
          } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED || event.window.event == SDL_WINDOWEVENT_RESTORED) {
            setFocus(true);
          }
          break;
        case SDL_MOUSEBUTTONDOWN:
          if (event.button.button == SDL_BUTTON_LEFT && event.button.which != SDL_TOUCH_MOUSEID) {
            mouseDown = true;
            input.QueuePointer({0, engine::PointerPhase::Down, toPointer(event.button.x, event.button.y)});
          }
          break;
        case SDL_MOUSEBUTTONUP:
          if (event.button.button == SDL_BUTTON_LEFT && event.button.which != SDL_TOUCH_MOUSEID && mouseDown) {
            mouseDown = false;
            input.QueuePointer({0, engine::PointerPhase::Up, toPointer(event.button.x, event.button.y)});
          }
          break;
        case SDL_MOUSEMOTION:
          if (mouseDown && event.motion.which != SDL_TOUCH_MOUSEID)
            input.QueuePointer({0, engine::PointerPhase::Move, toPointer(event.motion.x, event.motion.y)});
          break;
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION: {
          int ww = 1, wh = 1;
          SDL_GetWindowSize(sdlWindow, &ww, &wh);
          auto phase = event.type == SDL_FINGERDOWN ? engine::PointerPhase::Down
                       : event.type == SDL_FINGERUP ? engine::PointerPhase::Up
                                                    : engine::PointerPhase::Move;
          input.QueuePointer({int(event.tfinger.fingerId & 0xffff), phase,
                              toPointer(event.tfinger.x * ww, event.tfinger.y * wh)});
          break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
          bool down = event.type == SDL_KEYDOWN;
          SDL_Keycode key = event.key.keysym.sym;
          if (down && !event.key.repeat) {
            if (key == SDLK_F11 || (key == SDLK_RETURN && (event.key.keysym.mod & KMOD_ALT))) toggleFullscreen();
            if (key == SDLK_F12) {
              std::string file = ScreenshotFile(boot.paths.pictures);
              if (rs.SaveScreenshot(file)) engine::Log::Info("Desktop: screenshot saved to " + file);
            }
            if (key == SDLK_F9) {
              settings.vibration = !settings.vibration;
              ApplyVibration(settings.vibration);
              settings.Save(settingsFile);
              engine::Log::Info(std::string("Desktop: vibration ") + (settings.vibration ? "on" : "off"));
            }
            if (key == SDLK_m) {
              bool on = audio::AudioSettings::ToggleMute(sound);
              settings.sound = audio::AudioSettings::From(sound);
              settings.Save(settingsFile);
              engine::Log::Info(std::string("Desktop: sound ") + (on ? "on" : "off"));
            }
          }
          if (!event.key.repeat)
            if (auto code = KeyFor(key)) input.QueueKey(*code, down);
          break;
        }
        default:
          break;
      }
    }
    if (startClock) {
      startClock->Step(1.0 / std::max(1, quality.targetFrameRate()));
      ++startFrames;
    }
    engine.Tick();
    // The log's time stamp of this line less the exec time is the start-up a player waits through.
    if (!shown && rs.framesDrawn() > 0) {
      engine.RemovePhaseCallback(settleCheck);
      settleCheck = -1;
      engine::Log::Info("Desktop: first frame shown (\"" + engine.activeScene().name() + "\")");
      sound.OpenDevice();
      gamepads.emplace();
      shown = true;
    }
    if (startClock && (shown || startFrames > MAX_SETTLING_FRAMES)) {
      startClock->Release();
      startClock = nullptr;
    }
    // Only drawn frames tell what a tier costs: a kept picture (nothing changed) costs the update alone.
    if (focused && rs.lastFrameRedrawn()) {
      double cost = std::chrono::duration<double>(clock::now() - frameStart).count();
      // With vsync the swap waits for the display: that wait is no work (a frame would always look like a
      // whole refresh), but what the GPU spent drawing is.
      if (auto* backend = rs.backend()) cost = std::max(cost - backend->presentSeconds(), backend->gpuSeconds());
      // A new tier starts its own figures for the closing line.
      if (autoQuality && autoQuality->AddFrame(cost)) settledCosts.clear();
      bool settled = !autoQuality || autoQuality->settled();
      if (settled && settledCosts.size() < 100000) settledCosts.push_back(cost);
    } else if (focused) {
      ++keptFrames;
    }
    // Pace to the target frame rate when vsync does not (or runs faster); slower while in the background.
    // Undrawn start frames are not paced (they show nothing, and their length is fixed above).
    int fps = focused ? quality.targetFrameRate() : 10;
    if (fps > 0 && !startClock) {
      auto budget = std::chrono::duration<double>(1.0 / fps);
      auto spent = clock::now() - frameStart;
      if (spent < budget) std::this_thread::sleep_for(budget - spent);
    }
  }
  engine.scenes().sceneLoaded.Remove(restartQuality);
  if (settleCheck >= 0) engine.RemovePhaseCallback(settleCheck);
  rs.SetDrawing(true);
  engine.SendApplicationQuit();
  if (!settledCosts.empty()) {
    // The quietest and the busiest window of the run as well: on a shared machine the best window tells
    // what the tier costs, the worst what a player may meet.
    std::vector<double> windowP95, windowMedian;
    const size_t window = engine::platform::AutoQuality::WINDOW;
    for (size_t start = 0; start + window <= settledCosts.size(); start += window) {
      std::vector<double> costs(settledCosts.begin() + long(start), settledCosts.begin() + long(start + window));
      std::sort(costs.begin(), costs.end());
      windowP95.push_back(costs[window * 95 / 100] * 1000.0);
      windowMedian.push_back(costs[window / 2] * 1000.0);
    }
    std::sort(settledCosts.begin(), settledCosts.end());
    auto at = [&](double q) { return 1000.0 * settledCosts[size_t(q * double(settledCosts.size() - 1))]; };
    char line[200];
    std::snprintf(line, sizeof line,
                  "Desktop: %zu frames drawn at \"%s\": median %.1f ms, p95 %.1f ms, worst %.1f ms (%zu more kept the "
                  "picture before)",
                  settledCosts.size(), quality.levelName().c_str(), at(0.5), at(0.95), at(1.0), keptFrames);
    engine::Log::Info(line);
    if (!windowP95.empty()) {
      auto [best, worst] = std::minmax_element(windowP95.begin(), windowP95.end());
      std::snprintf(line, sizeof line,
                    "Desktop: %zu windows of %zu frames: p95 best %.1f ms, worst %.1f ms; median best %.1f ms",
                    windowP95.size(), window, *best, *worst,
                    *std::min_element(windowMedian.begin(), windowMedian.end()));
      engine::Log::Info(line);
    }
  }
  FlushStore(engine);
  settings.sound = audio::AudioSettings::From(sound);
  if (autoQuality) {
    settings.qualityLevel = autoQuality->memory().level;
    settings.qualityHeldBack = autoQuality->memory().heldBack;
  }
  settings.Save(settingsFile);
  return 0;
}

}  // namespace app::desktop
