/*
 * Supplies the game's own user data type and, on Init, fills in starting choices from the static
 * data: the current palette, and a skin if none is worn. The static data must be registered before
 * Init runs; if it is not, the error is logged and both choices are skipped.
 */
#include "game/data/GameDynamicDataContainer.h"

#include <stdexcept>

#include "engine/core/Log.h"
#include "game/data/GameStaticDataContainer.h"

namespace ru::tovrik::game::Data {

std::unique_ptr<::ru::tovrik::core::Data::Dynamic::User::UserData> GameDynamicDataContainer::CreateUserData() {
  return std::make_unique<GameUserData>();
}

void GameDynamicDataContainer::FirstInit() { DynamicDataContainer::FirstInit(); }

void GameDynamicDataContainer::Init() {
  DynamicDataContainer::Init();
  const GameStaticDataContainer* data = GameStaticDataContainer::Current();
  if (!data) {
    engine::Log::Error("GameDynamicDataContainer: the game's static data is not registered");
    return;
  }
  // The second palette, index 1, is the starting one, hence the minimum of two.
  if (data->GameParams.ColorPresets.size() >= 2)
    GameParams.SetCurrentColorPreset(data->GameParams.ColorPresets[1]);
  else
    engine::Log::Error("GameDynamicDataContainer: GameParams.ColorPresets needs two palettes");

  // An empty ident names no skin either (a stored "" is what a never-set ident reads back as elsewhere).
  const auto& worn = God().SkinResourceIdent();
  if (!worn || worn->empty()) {
    try {
      // Throwing here sends a missing shop to the same handler as an out_of_range from the skin
      // lookup: it is logged and no skin is set.
      if (!data->Shop) throw std::out_of_range("no Shop record");
      God().SetSkinResourceIdent(data->Shop->GetDefaultSkin(SkinType::Skin));
    } catch (const std::out_of_range& error) {
      engine::Log::Error(std::string("GameDynamicDataContainer: no default skin to wear: ") + error.what());
    }
  }
}

}  // namespace ru::tovrik::game::Data
