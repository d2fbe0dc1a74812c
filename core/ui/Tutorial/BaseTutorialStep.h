#pragma once
#include "engine/core/Event.h"

namespace ru::tovrik::core::UI {

// One step of a tutorial: started by the tutorial manager, it announces its own end through
// CompletedEvent (by calling Stop).
class BaseTutorialStep {
 public:
  virtual ~BaseTutorialStep() = default;

  engine::Event<> CompletedEvent;

  virtual void Start() {}
  // Ends the step: raises CompletedEvent.
  virtual void Stop() { CompletedEvent.Raise(); }
  virtual void Destroy() {}
};

}  // namespace ru::tovrik::core::UI
