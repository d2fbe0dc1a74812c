#include "core/managers/Analytics/AnalyticsManager.h"

#include "engine/assets/TypeRegistry.h"

ENGINE_REGISTER_COMPONENT(ru::tovrik::core::Managers::Analytics::AnalyticsManager, "AnalyticsManager");
