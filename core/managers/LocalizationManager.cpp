#include "core/managers/LocalizationManager.h"

#include "engine/assets/TypeRegistry.h"

ENGINE_REGISTER_COMPONENT(TovrikCore::Scripts::ru::tovrik::core::Managers::LocalizationManager, "LocalizationManager");
