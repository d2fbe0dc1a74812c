#include "core/managers/RateUsManager.h"

#include "engine/assets/TypeRegistry.h"

ENGINE_REGISTER_COMPONENT(TovrikCore::Scripts::ru::tovrik::core::Managers::Rate::RateUsManager, "RateUsManager");
