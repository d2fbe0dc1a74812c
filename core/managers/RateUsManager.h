#pragma once
#include "core/managers/IBaseManager.h"
#include "engine/core/Behaviour.h"

namespace TovrikCore::Scripts::ru::tovrik::core::Managers::Rate {

// Opens the game's store page for a rating.
class RateUsManager : public engine::Behaviour, public ::ru::tovrik::core::IBaseManager {
 public:
};

}  // namespace TovrikCore::Scripts::ru::tovrik::core::Managers::Rate
