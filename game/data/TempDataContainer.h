#pragma once
#include "game/data/SkinStatus.h"

namespace ru::tovrik::game::Data {

// The outcome of the level being played; per run, never saved; reset by each level-scene start.
struct TempDataContainer {
  bool CurrentLevelCompleted = false;
  SkinStatus CurrentSkinStatus = SkinStatus::Inactive;
};

}  // namespace ru::tovrik::game::Data
