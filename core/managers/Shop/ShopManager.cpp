#include "core/managers/Shop/ShopManager.h"

#include "engine/assets/TypeRegistry.h"

ENGINE_REGISTER_COMPONENT(ru::tovrik::core::Managers::Shop::ShopManager, "Managers.Shop.ShopManager");
