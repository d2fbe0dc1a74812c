/*
 * Sends analytics events to the engine's analytics service. Only SendEvent is overridden, so
 * progression, registration, tutorial and pause reports keep the base class's empty versions.
 */
#include "core/managers/Analytics/EngineAnalyticsManager.h"

#include "engine/assets/TypeRegistry.h"
#include "engine/platform/Analytics.h"

namespace ru::tovrik::core::Managers::Analytics {

void EngineAnalyticsManager::SendEvent(const AnalyticsEvent& analyticsEvent) {
  engine::platform::Analytics::Current().CustomEvent(analyticsEvent.Name());
}

}  // namespace ru::tovrik::core::Managers::Analytics

ENGINE_REGISTER_COMPONENT(ru::tovrik::core::Managers::Analytics::EngineAnalyticsManager, "EngineAnalyticsManager");
