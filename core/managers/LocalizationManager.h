#pragma once
#include "core/managers/IBaseManager.h"
#include "engine/core/Behaviour.h"

namespace TovrikCore::Scripts::ru::tovrik::core::Managers {

// Text lookup of the framework: the localization package's translation, else a built-in base text, else the key.
class LocalizationManager : public engine::Behaviour, public ::ru::tovrik::core::IBaseManager {
 public:
};

}  // namespace TovrikCore::Scripts::ru::tovrik::core::Managers
