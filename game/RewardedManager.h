#pragma once
#include "core/managers/IBaseManager.h"
#include "engine/core/Behaviour.h"

namespace ru::tovrik::game {

// Rewarded-video offers behind a waiting window.
class RewardedManager : public engine::Behaviour, public ::ru::tovrik::core::IBaseManager {
 public:
};

}  // namespace ru::tovrik::game
