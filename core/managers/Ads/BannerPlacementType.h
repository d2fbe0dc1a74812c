#pragma once
#include "engine/json/EnumRange.h"
#include <cstdint>

namespace ru::tovrik::core::Managers::Ads {

// Where a banner goes on screen.
enum class BannerPlacementType : int32_t { Top = 0, Bottom = 1, Center = 2, None = 3 };

}  // namespace ru::tovrik::core::Managers::Ads

ENGINE_ENUM_RANGE(ru::tovrik::core::Managers::Ads::BannerPlacementType, 0, 3);
