#pragma once
#include "core/managers/IBaseManager.h"
#include "engine/core/Behaviour.h"

namespace ru::tovrik::core::Managers::Vibro {

// Haptic feedback under the stored on/off switch.
class VibroManager : public engine::Behaviour, public ::ru::tovrik::core::IBaseManager {
 public:
};

}  // namespace ru::tovrik::core::Managers::Vibro
