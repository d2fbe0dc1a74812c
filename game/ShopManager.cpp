#include "game/ShopManager.h"

#include "engine/assets/TypeRegistry.h"

ENGINE_REGISTER_COMPONENT(ru::tovrik::game::ShopManager, "ShopManager");
