// tovrik play: the game in a window.
#include <iostream>

#include "app/AppBoot.h"
#include "app/CommandTable.h"
#include "app/desktop/DesktopLoop.h"
#include "engine/core/Clock.h"

namespace {

struct PlayOptions {
  std::string scene = app::desktop::START_SCENE;
};

app::CommandRegistrar registrar({"play", "Play the game in a window (F11 full screen, F12 screenshot, Esc back)",
                                 [](CLI::App& sub, app::CommonOptions& common) -> std::function<int()> {
                                   auto options = std::make_shared<PlayOptions>();
                                   sub.add_option("--scene", options->scene, "Scene name or build index to start with");
                                   return [options, &common]() -> int {
                                     auto boot = app::BootEngine(common, false, std::make_unique<engine::RealClock>());
                                     if (!boot) return 2;
                                     return app::desktop::RunWindow(*boot, options->scene);
                                   };
                                 },
                                 1});

}  // namespace
