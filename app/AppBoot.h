#pragma once
#include <memory>
#include <string>

#include "app/CommandTable.h"
#include "engine/core/Engine.h"
#include "engine/platform/Paths.h"

namespace app {

// Sets up logging and the per-user folders for a subcommand and makes the engine. Returns null (with the
// reason on stderr) when the folders cannot be made.
struct Boot {
  engine::platform::Paths paths;
  std::unique_ptr<engine::Engine> engine;
};
std::unique_ptr<Boot> BootEngine(const CommonOptions& options, bool headless, std::unique_ptr<engine::Clock> clock = nullptr);
// The same without the engine (the caller makes it): checks the content folder, makes the per-user
// folders and opens the log.
std::unique_ptr<Boot> BootFolders(const CommonOptions& options);

// True when --assets is unset or names a content folder; otherwise false with the reason on stderr.
bool AssetsFolderUsable(const std::string& assetsDir);

// Scene argument: a build index ("1") or a name ("SampleScene").
bool LoadStartScene(engine::Engine& engine, const std::string& scene);

}  // namespace app
