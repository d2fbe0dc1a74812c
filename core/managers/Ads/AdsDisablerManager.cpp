#include "core/managers/Ads/AdsDisablerManager.h"

#include "engine/assets/TypeRegistry.h"

ENGINE_REGISTER_COMPONENT(ru::tovrik::core::Managers::Ads::AdsDisablerManager, "AdsDisablerManager");
