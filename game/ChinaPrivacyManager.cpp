#include "game/ChinaPrivacyManager.h"

#include "engine/assets/TypeRegistry.h"

ENGINE_REGISTER_COMPONENT(ru::tovrik::game::ChinaPrivacyManager, "ChinaPrivacyManager");
