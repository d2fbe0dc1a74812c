// tovrik sim: boots headless (null renderer, virtual clock), loads a scene and runs it.
#include <iostream>

#include "app/AppBoot.h"
#include "app/CommandTable.h"
#include "core/managers/GameManager.h"
#include "engine/core/Log.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"

namespace {

struct SimOptions {
  std::string scene = "SampleScene";
  int frames = -1;
  double seconds = 2.0;
  double fps = 60.0;
};

app::CommandRegistrar registrar({"sim", "Run a scene headless on the virtual clock and exit",
                                 [](CLI::App& sub, app::CommonOptions& common) -> std::function<int()> {
                                   auto options = std::make_shared<SimOptions>();
                                   sub.add_option("--scene", options->scene, "Scene name or build index");
                                   sub.add_option("--frames", options->frames, "Frames to run");
                                   sub.add_option("--seconds", options->seconds, "Seconds of game time to run");
                                   sub.add_option("--fps", options->fps, "Frames per second of the virtual clock");
                                   return [options, &common]() -> int {
                                     auto boot = app::BootEngine(common, true);
                                     if (!boot) return 2;
                                     auto& engine = *boot->engine;
                                     if (!app::LoadStartScene(engine, options->scene)) return 1;
                                     engine::Log::Info("sim: scene \"" + engine.activeScene().name() + "\" loaded");
                                     if (options->frames >= 0) engine.RunFrames(options->frames, options->fps);
                                     else engine.RunFor(options->seconds, options->fps);
                                     engine::Log::Info("sim: ran " + std::to_string(engine.frameCount()) +
                                                       " frames, " + std::to_string(engine.time().time) + " s");
                                     if (auto* root = ru::tovrik::core::GameManager::instance) {
                                       std::string names;
                                       for (auto& [type, manager] : root->managers())
                                         names += (names.empty() ? "" : ", ") + ru::tovrik::core::FullTypeName(typeid(*manager));
                                       engine::Log::Info("sim: managers: " + names);
                                     }
                                     engine.SendApplicationQuit();
                                     return 0;
                                   };
                                 },
                                 10});

}  // namespace
