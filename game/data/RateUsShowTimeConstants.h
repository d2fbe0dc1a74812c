#pragma once
#include <cstdint>

namespace ru::tovrik::game::Data {

// Special values of GameUserData::RateUsShowTime (0 or more is a Unix time).
struct RateUsShowTimeConstants {
  static constexpr int32_t DO_NOT_SHOW = -1;                   // the player submitted a rating
  static constexpr int32_t WAIT_FOR_WIN_AND_UPDATE_TIME = -2;  // closed: the next win sets now + delay
};

}  // namespace ru::tovrik::game::Data
