#pragma once
#include <memory>

#include "core/data/DynamicDataContainer.h"
#include "game/data/GameParamsDynamicData.h"
#include "game/data/GameUserData.h"
#include "game/data/TempDataContainer.h"

namespace ru::tovrik::game::Data {

// The game's dynamic data: the per-run state and the game's user record on top of the framework's.
class GameDynamicDataContainer : public ::ru::tovrik::core::Data::Dynamic::DynamicDataContainer {
 public:
  TempDataContainer Temp;
  GameParamsDynamicData GameParams;

  // The user record, typed as the game's.
  GameUserData& God() { return static_cast<GameUserData&>(DynamicDataContainer::God()); }

  // The framework's first run (first-run chests).
  void FirstInit() override;
  // The framework's Init, then palette 1 as the current palette and the default skin as the worn skin
  // when none is stored yet (which saves the record at once).
  void Init() override;

 protected:
  std::unique_ptr<::ru::tovrik::core::Data::Dynamic::User::UserData> CreateUserData() override;
};

}  // namespace ru::tovrik::game::Data
