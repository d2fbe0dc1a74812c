#pragma once
#include "engine/json/EnumRange.h"
#include <cstdint>

namespace ru::tovrik::core::Managers::Vibro {

// The kinds of haptic feedback every caller asks for.
enum class VibroType : int32_t {
  NotificationSuccess = 0,
  NotificationWarning = 1,
  NotificationError = 2,
  ImpactLight = 3,
  ImpactMedium = 4,
  ImpactHeavy = 5,
  Selection = 6,
};

}  // namespace ru::tovrik::core::Managers::Vibro

ENGINE_ENUM_RANGE(ru::tovrik::core::Managers::Vibro::VibroType, 0, 6);
