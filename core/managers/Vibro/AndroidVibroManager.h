#pragma once
#include "core/managers/Vibro/BaseVibroManager.h"

namespace ru::tovrik::core::Managers::Vibro {

// The Android back-end: produces no vibration at all.
class AndroidVibroManager : public BaseVibroManager {
 public:
  void Init() override {}
  void StopAll() override {}
};

}  // namespace ru::tovrik::core::Managers::Vibro
