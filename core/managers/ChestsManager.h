#pragma once
#include "core/managers/IBaseManager.h"
#include "engine/core/Behaviour.h"

namespace ru::tovrik::core::Managers {

// Opens chests and grants their contents.
class ChestsManager : public engine::Behaviour, public ::ru::tovrik::core::IBaseManager {
 public:
};

}  // namespace ru::tovrik::core::Managers
