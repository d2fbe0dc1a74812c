#include "game/ShopSceneManager.h"

#include "engine/assets/TypeRegistry.h"

ENGINE_REGISTER_COMPONENT(ru::tovrik::game::ShopSceneManager, "ShopSceneManager");
