#pragma once
#include "engine/json/EnumRange.h"
#include <cstdint>

namespace ru::tovrik::game::Data {

// State of the skin bearer in the current level.
enum class SkinStatus : int32_t {
  Inactive = 0,   // no skin bearer in play (none in the level, or no skin left to win)
  Active = 1,     // a skin bearer carrying the next skin is in play
  Collected = 2,  // the skin bearer has reached the exit
};

}  // namespace ru::tovrik::game::Data

ENGINE_ENUM_RANGE(ru::tovrik::game::Data::SkinStatus, 0, 2);
