#include "core/managers/PrivacyManager.h"

#include "engine/assets/TypeRegistry.h"

ENGINE_REGISTER_COMPONENT(ru::tovrik::core::PrivacyManager, "PrivacyManager");
