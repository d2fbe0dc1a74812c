#include "core/managers/ChestsManager.h"

#include "engine/assets/TypeRegistry.h"

ENGINE_REGISTER_COMPONENT(ru::tovrik::core::Managers::ChestsManager, "ChestsManager");
