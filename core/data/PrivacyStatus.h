#pragma once
#include <cstdint>

namespace ru::tovrik::core::Data::Dynamic {

// The player's answer to the privacy consent (stored as its integer).
enum class PrivacyStatus : int32_t { NotChecked = 0, NotAccepted = 1, Accepted = 2 };

}  // namespace ru::tovrik::core::Data::Dynamic
