#include "game/RewardedManager.h"

#include "engine/assets/TypeRegistry.h"

ENGINE_REGISTER_COMPONENT(ru::tovrik::game::RewardedManager, "RewardedManager");
