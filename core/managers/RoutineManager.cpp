/*
 * Registers the routine host, whose behaviour comes entirely from its base classes.
 */
#include "core/managers/RoutineManager.h"

#include "engine/assets/TypeRegistry.h"

ENGINE_REGISTER_COMPONENT(ru::tovrik::core::Managers::RoutineManager, "RoutineManager");
