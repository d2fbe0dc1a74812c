#pragma once
#include "engine/json/EnumRange.h"
#include <cstdint>

namespace ru::tovrik::core::Data::Dynamic {

// The player's answer to the privacy consent (stored as its integer).
enum class PrivacyStatus : int32_t { NotChecked = 0, NotAccepted = 1, Accepted = 2 };

}  // namespace ru::tovrik::core::Data::Dynamic

ENGINE_ENUM_RANGE(ru::tovrik::core::Data::Dynamic::PrivacyStatus, 0, 2);
