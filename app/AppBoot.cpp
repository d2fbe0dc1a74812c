/*
 * Takes a subcommand's common options to a running engine with a scene loaded. BootFolders checks
 * the content folder, makes the per-user folders and opens the log; BootEngine builds on it and
 * passes the resulting data path to a new engine, on which LoadStartScene can then work. Folder
 * and scene loading failures come back as null or false with the reason on stderr, while a scene
 * argument that matches nothing is thrown as UsageError.
 */
#include "app/AppBoot.h"

#include <cctype>
#include <filesystem>
#include <iostream>

#include "app/Arguments.h"
#include "engine/core/Log.h"
#include "engine/platform/SystemLanguage.h"
#include "engine/scene/SceneManager.h"
#include "packages/localization/Localization.h"

namespace app {

std::unique_ptr<Boot> BootFolders(const CommonOptions& options) {
  auto boot = std::make_unique<Boot>();
  // Checked before any folder is made, so a wrong --assets leaves no new data folders behind.
  if (!AssetsFolderUsable(options.assetsDir)) return nullptr;
  boot->paths = engine::platform::Paths::ForUser(options.dataDir);
  if (!boot->paths.Create()) {
    std::cerr << "tovrik: cannot create the data folders under " << boot->paths.data << "\n";
    return nullptr;
  }
  const std::string& level = options.logLevel;
  // Text other than these three names, "info" included, falls through to Info.
  engine::Log::SetLevel(level == "debug" ? engine::LogLevel::Debug
                        : level == "warning" ? engine::LogLevel::Warning
                        : level == "error" ? engine::LogLevel::Error
                                           : engine::LogLevel::Info);
  engine::Log::OpenFile(boot->paths.state + "/tovrik.log");
  return boot;
}

std::unique_ptr<Boot> BootEngine(const CommonOptions& options, bool headless, std::unique_ptr<engine::Clock> clock) {
  auto boot = BootFolders(options);
  if (!boot) return nullptr;
  engine::EngineOptions engineOptions;
  engineOptions.clock = std::move(clock);
  engineOptions.assetsDir = options.assetsDir;
  engineOptions.dataDir = boot->paths.data;
  engineOptions.headless = headless;
  boot->engine = std::make_unique<engine::Engine>(std::move(engineOptions));
  // Texts speak the player's language when the term tables have it (English otherwise).
  boot->engine->Service<localization::Localization>().ChooseLanguage(engine::platform::PreferredLanguages());
  return boot;
}

bool AssetsFolderUsable(const std::string& assetsDir) {
  if (assetsDir.empty()) return true;
  std::error_code ec;
  // The error_code overloads make a missing or unreadable path count as false instead of throwing.
  if (!std::filesystem::is_regular_file(std::filesystem::path(assetsDir) / "ProjectSettings.json", ec) ||
      !std::filesystem::is_directory(std::filesystem::path(assetsDir) / "Resources", ec)) {
    std::cerr << "tovrik: " << assetsDir << " is not a content folder (it needs ProjectSettings.json and Resources/)\n";
    return false;
  }
  return true;
}

bool LoadStartScene(engine::Engine& engine, const std::string& scene) {
  // Digits alone mean a build index, so a scene with an all-digit name cannot be chosen by name.
  // "1" becomes the name at build index 1; "99999999999" overflows in ParseIndex and leaves the
  // name empty; "-1" is not all digits and goes on as a name.
  bool numeric = !scene.empty() && std::all_of(scene.begin(), scene.end(), [](unsigned char c) { return std::isdigit(c); });
  int index = -1;
  std::string name = numeric && ParseIndex(scene, index) ? engine.scenes().NameOfBuildIndex(index) : numeric ? "" : scene;
  int count = engine.scenes().sceneCountInBuildSettings();
  if (name.empty())
    throw UsageError("no scene with build index " + scene + " (build indexes 0 to " + std::to_string(count - 1) + ")");
  std::error_code ec;
  // A scene missing from the build list is still accepted when its file exists under Scenes/.
  if (engine.scenes().BuildIndexOf(name) < 0 &&
      !std::filesystem::is_regular_file(engine.assetsDir() + "/Scenes/" + name + ".json", ec))
    throw UsageError("no scene \"" + name + "\" (give a build index or the name of a scene)");
  if (!engine.scenes().LoadSceneNow(name)) {
    std::cerr << "tovrik: " << engine.scenes().lastError() << "\n";
    return false;
  }
  return true;
}

}  // namespace app
