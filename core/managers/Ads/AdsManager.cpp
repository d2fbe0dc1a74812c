#include "core/managers/Ads/AdsManager.h"

#include "engine/assets/TypeRegistry.h"

ENGINE_REGISTER_COMPONENT(ru::tovrik::core::Managers::Ads::AdsManager, "AdsManager");
