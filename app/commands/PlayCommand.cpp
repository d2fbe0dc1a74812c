// tovrik play: the game in a window.
#include <iostream>

#include "app/AppBoot.h"
#include "app/Arguments.h"
#include "app/CommandTable.h"
#include "app/StopSignal.h"
#include "app/desktop/DesktopLoop.h"
#include "engine/core/Clock.h"
#include "engine/platform/Paths.h"
#include "engine/platform/WindowPreload.h"
#include "game/tools/LiveReload.h"
#include "publisher/DesktopSdk.h"

namespace {

// The play command is one registrar object whose setup callback binds the options and returns the
// function that runs the game. That function starts the window preload, boots the engine on a held
// real clock, installs the desktop SDK on the booted engine, and then gives the boot to RunWindow.
// The preload has to start first so that its work overlaps the boot.
struct PlayOptions {
  std::string scene = app::desktop::START_SCENE;
  std::string sdkAds = "ok";
  bool watch = false;
  int quality = -1;  // -1: the highest level that holds the frame rate
};

app::CommandRegistrar registrar({"play", "Play the game in a window (F11 full screen, F12 screenshot, M sound, Esc back)",
                                 [](CLI::App& sub, app::CommonOptions& common) -> std::function<int()> {
                                   // Parsing fills these options after this callback has returned,
                                   // so the returned function shares ownership of them. It
                                   // captures common by reference, so common must outlive that
                                   // function.
                                   auto options = std::make_shared<PlayOptions>();
                                   sub.add_option("--scene", options->scene, "Scene name or build index to start with");
                                   // A value that ParseAdsMode does not recognise falls back to
                                   // AdsMode::Ok in the run function below.
                                   sub.add_option("--sdk-ads", options->sdkAds,
                                                  "How the emulated publisher SDK answers advertisements")
                                       ->check(CLI::IsMember({"ok", "unavailable", "fail"}));
                                   sub.add_flag("--watch", options->watch,
                                                "Reload the current level when a level or mechanism template, the static data or the "
                                                "terms change under the content folder (see --assets)");
                                   // The range check refuses -1 on the command line, so the
                                   // automatic choice is reached only by leaving the option out.
                                   sub.add_option("--quality", options->quality,
                                                  "Draw at this quality level (0 lowest to 5 highest) instead of the highest "
                                                  "that holds the frame rate")
                                       ->check(CLI::Range(0, 5));
                                   return [options, &common]() -> int {
                                     // The display connects, and the GL driver loads on a second thread, while the
                                     // engine boots.
                                     engine::platform::WindowPreload preload(
                                         engine::platform::Paths::ForUser(common.dataDir).cache);
                                     // Held until the first frame is shown: the boot is no game time (RunWindow).
                                     auto clock = std::make_unique<engine::RealClock>();
                                     // The hold must come before the boot call, because the move
                                     // leaves this pointer null.
                                     clock->Hold();
                                     auto boot = app::BootEngine(common, false, std::move(clock));
                                     if (!boot) return app::EXIT_RUNTIME;
                                     // The desktop stands in for the publisher's native SDK (and keeps the playtest records).
                                     ru::tovrik::publisher::InstallDesktopSdk(
                                         *boot->engine, native_sdk::ParseAdsMode(options->sdkAds).value_or(native_sdk::AdsMode::Ok),
                                         boot->paths.state + "/" + native_sdk::PlaytestLog::FILE_NAME);
                                     std::unique_ptr<ru::tovrik::game::tools::LiveReload> reload;
                                     // Stays null without --watch. It is declared after boot, so
                                     // it is destroyed before the engine it was given.
                                     if (options->watch) reload = std::make_unique<ru::tovrik::game::tools::LiveReload>(*boot->engine);
                                     int rc = app::desktop::RunWindow(*boot, options->scene, options->quality);
                                     // A stop request takes precedence over the code that
                                     // RunWindow returned.
                                     return app::StopRequested() ? app::StopExitCode() : rc;
                                   };
                                 },
                                 1});

}  // namespace
