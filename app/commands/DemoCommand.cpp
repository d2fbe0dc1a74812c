// tovrik demo: the game offscreen on the virtual clock, writing screenshots of key moments and a replay GIF.
#include <filesystem>
#include <iostream>

#include "app/AppBoot.h"
#include "app/CommandTable.h"
#include "app/desktop/DesktopLoop.h"
#include "app/desktop/Showcase.h"
#include "engine/core/Log.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"
#include "engine/scene/Scene.h"
#include "packages/gif/GifEncoder.h"

namespace {

struct DemoOptions {
  std::string out;
  std::string scene = app::desktop::DEMO_SCENE;
  double seconds = 8.0;
  double fps = 30.0;
  int width = 720;
  int height = 1280;
  bool gif = true;
};

int RunDemo(const DemoOptions& options, app::CommonOptions& common) {
  auto boot = app::BootEngine(common, true);
  if (!boot) return 2;
  engine::Engine& engine = *boot->engine;
  std::string out = options.out.empty() ? boot->paths.data + "/demo" : options.out;
  std::error_code ec;
  std::filesystem::create_directories(out, ec);
  if (ec) {
    std::cerr << "tovrik: cannot create " << out << ": " << ec.message() << "\n";
    return 2;
  }
  auto& rs = engine.Service<engine::RenderSystem>();
  engine::WindowOptions window;
  window.visible = false;
  window.width = options.width;
  window.height = options.height;
  window.vsync = false;
  std::string error;
  bool drawing = rs.StartWindow(window, error);
  if (!drawing) std::cout << "demo: no OpenGL (" << error << "): playing without pictures\n";
  else rs.SetSize(options.width, options.height);

  if (!app::LoadStartScene(engine, options.scene)) return 1;
  if (app::desktop::EnsureCamera(engine)) std::cout << "demo: the scene has no camera; showing the sample level\n";
  std::cout << "demo: playing \"" << engine.activeScene().name() << "\" for " << options.seconds << " s\n";

  // Replay frames: a small copy of every third drawn frame.
  std::vector<gif::GifFramePtr> replay;
  int listener = 0;
  if (drawing && options.gif) {
    listener = rs.AddFrameListener([&](const engine::FrameImage& image) {
      if (image.frame % 3 != 0 || replay.size() >= 200) return;
      gif::GifFrame frame;
      frame.width = image.width;
      frame.height = image.height;
      frame.rgba.resize(image.rgba->size());
      size_t row = size_t(image.width) * 4;
      for (int y = 0; y < image.height; ++y)
        std::copy_n(image.rgba->data() + (image.height - 1 - y) * row, row, frame.rgba.data() + y * row);
      replay.push_back(std::make_shared<gif::GifFrame>(gif::ScaleFrame(frame, 270, image.height * 270 / image.width)));
    });
  }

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
    if (engine.quitRequested()) break;
  }
  engine.RunFor(std::max(0.0, options.seconds - engine.time().unscaledTime), options.fps);
  shoot("end");
  if (listener) rs.RemoveFrameListener(listener);
  if (!replay.empty()) {
    gif::GifEncodeOptions encode;
    encode.framesPerSecond = int(options.fps / 3);
    std::string file = out + "/demo-replay.gif";
    std::string gifError;
    if (gif::EncodeGif(replay, file, encode, gifError)) std::cout << "demo: replay " << file << "\n";
    else std::cout << "demo: no replay GIF (" << gifError << ")\n";
  }
  engine.SendApplicationQuit();
  std::cout << "demo: done, " << engine.frameCount() << " frames; pictures in " << out << "\n";
  return 0;
}

app::CommandRegistrar registrar({"demo", "Play offscreen and write screenshots and a replay GIF",
                                 [](CLI::App& sub, app::CommonOptions& common) -> std::function<int()> {
                                   auto options = std::make_shared<DemoOptions>();
                                   sub.add_option("--out", options->out, "Folder for the pictures (default: <data dir>/demo)");
                                   sub.add_option("--scene", options->scene, "Scene name or build index to play");
                                   sub.add_option("--seconds", options->seconds, "Seconds of game time to play");
                                   sub.add_option("--fps", options->fps, "Frames per second of the virtual clock");
                                   sub.add_option("--width", options->width, "Picture width in pixels");
                                   sub.add_option("--height", options->height, "Picture height in pixels");
                                   sub.add_flag("!--no-gif", options->gif, "Do not write the replay GIF");
                                   return [options, &common]() -> int { return RunDemo(*options, common); };
                                 },
                                 2});

}  // namespace
