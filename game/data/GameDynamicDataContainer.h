#pragma once
#include "core/data/DynamicDataContainer.h"

namespace ru::tovrik::game::Data {

// The game's dynamic data: the per-run state and the game's user record on top of the framework's.
class GameDynamicDataContainer : public ::ru::tovrik::core::Data::Dynamic::DynamicDataContainer {};

}  // namespace ru::tovrik::game::Data
