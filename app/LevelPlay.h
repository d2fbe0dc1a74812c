#pragma once
#include <memory>
#include <optional>
#include <string>

#include "app/AppBoot.h"
#include "game/tools/TapScript.h"

namespace app {

// A headless game for playing levels: a fresh store in a scratch folder under the command's data folder
// (<data>/scratch/levels-*, so owned skins and progress of the player's own store never change a result),
// logs in the command's data folder. The folder is removed when the object goes; folders left by killed
// runs are removed at the next start.
struct LevelPlayBoot {
  std::unique_ptr<Boot> boot;
  std::string storeDir;
  int storeLock = -1;  // a shared lock on storeDir from its creation, so no other run clears it as abandoned
  ~LevelPlayBoot();
};
std::unique_ptr<LevelPlayBoot> BootForLevels(const CommonOptions& options);

// A tap script from a command-line argument: inline JSON (starting with '{' or '[') or a file path.
std::optional<ru::tovrik::game::tools::TapScript> ReadTapScriptArgument(const std::string& argument, std::string& error);

}  // namespace app
