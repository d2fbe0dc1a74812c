#pragma once
#include "core/managers/IBaseManager.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace ru::tovrik::core::Managers {

class FPSDisplay;
class QualityManager;

// Asks for 60 frames per second, attaches the adaptive quality controller and switches the on-screen
// frame-rate counter on and off (for a debug button).
class PerformanceManager final : public engine::Behaviour, public IBaseManager {
 public:
  template <class V>
  void Visit(V& v) {}

  void Start() override;
  // Adds a QualityManager to this object unless one was attached already.
  void StartFPSControl();
  // Shows the frame-rate counter (made on first use) or hides it when it is showing.
  void SwitchFPS();

  FPSDisplay* fpsDisplay() const { return _fpsDisplay.Get(); }
  QualityManager* qualityManager() const { return _qualityManager.Get(); }

 private:
  engine::Ref<FPSDisplay> _fpsDisplay;
  engine::Ref<QualityManager> _qualityManager;
  bool _qualityAttached = false;
};

}  // namespace ru::tovrik::core::Managers
