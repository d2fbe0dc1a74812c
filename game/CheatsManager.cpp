#include "game/CheatsManager.h"

#include "engine/assets/TypeRegistry.h"

ENGINE_REGISTER_COMPONENT(ru::tovrik::game::CheatsManager, "CheatsManager");
