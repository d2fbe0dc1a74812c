/*
 * Requests the frame rate, then hands quality control to a QualityManager added to the same node;
 * SwitchFPS separately manages an FPSDisplay there.
 */
#include "core/managers/PerformanceManager.h"

#include "core/managers/FPSDisplay.h"
#include "core/managers/QualityManager.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/core/Node.h"
#include "engine/platform/Quality.h"

namespace ru::tovrik::core::Managers {

void PerformanceManager::Start() {
  engine::platform::Quality::Current().SetTargetFrameRate(60);
  StartFPSControl();
}

void PerformanceManager::StartFPSControl() {
  // Attached once: a controller that removed itself after settling is not brought back.
  if (_qualityAttached) return;
  _qualityAttached = true;
  _qualityManager = node()->AddComponent<QualityManager>();
}

void PerformanceManager::SwitchFPS() {
  // With no counter yet, the call falls through and adds one; later calls toggle that same
  // component.
  if (FPSDisplay* display = _fpsDisplay.Get()) {
    display->SetEnabled(!display->isActiveAndEnabled());
    return;
  }
  _fpsDisplay = node()->AddComponent<FPSDisplay>();
}

ENGINE_REGISTER_COMPONENT(PerformanceManager, "PerformanceManager");

}  // namespace ru::tovrik::core::Managers
