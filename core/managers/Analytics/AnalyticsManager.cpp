#include "core/managers/Analytics/AnalyticsManager.h"

#include "engine/assets/TypeRegistry.h"
#include "engine/core/Log.h"

namespace ru::tovrik::core::Managers::Analytics {

void AnalyticsManager::SendRegistrationCompleted() {
  // No back-end is plugged in yet; the report is traced so that it can be seen.
  engine::Log::Debug("AnalyticsManager.SendRegistrationCompleted");
}

}  // namespace ru::tovrik::core::Managers::Analytics

ENGINE_REGISTER_COMPONENT(ru::tovrik::core::Managers::Analytics::AnalyticsManager, "AnalyticsManager");
