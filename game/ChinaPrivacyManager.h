#pragma once
#include "core/managers/IBaseManager.h"
#include "engine/core/Behaviour.h"

namespace ru::tovrik::game {

// Listens to the consent gate.
class ChinaPrivacyManager : public engine::Behaviour, public ::ru::tovrik::core::IBaseManager {
 public:
};

}  // namespace ru::tovrik::game
