#include "core/managers/Vibro/VibroManager.h"

#include "engine/assets/TypeRegistry.h"

ENGINE_REGISTER_COMPONENT(ru::tovrik::core::Managers::Vibro::VibroManager, "VibroManager");
