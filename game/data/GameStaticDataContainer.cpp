#include "game/data/GameStaticDataContainer.h"

#include "engine/assets/TypeRegistry.h"

ENGINE_REGISTER_ASSET(ru::tovrik::game::Data::GameStaticDataContainer, "GameStaticDataContainer");
