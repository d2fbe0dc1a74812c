#pragma once
#include "core/managers/IBaseManager.h"
#include "engine/core/Behaviour.h"

namespace ru::tovrik::game {

// The skin collection: which skin to offer next, owning and wearing skins.
class ShopManager : public engine::Behaviour, public ::ru::tovrik::core::IBaseManager {
 public:
};

}  // namespace ru::tovrik::game
