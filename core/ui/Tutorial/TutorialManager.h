#pragma once
#include <memory>
#include <vector>

#include "core/managers/IBaseManager.h"
#include "core/ui/Tutorial/BaseTutorialStep.h"
#include "engine/core/Behaviour.h"

namespace ru::tovrik::core::UI {

// Runs a queue of tutorial steps one at a time, in list order: a step ends when it raises its
// CompletedEvent, which removes it and starts the next. An empty queue simply stops; nothing is recorded.
class TutorialManager : public engine::Behaviour, public IBaseManager {
 public:
  // Appends a step to the queue.
  void AddStep(std::shared_ptr<BaseTutorialStep> step);
  // Starts a routine that runs StartNextStep at once and then waits one frame.
  void StartTutorial();
  // Starts the head of the queue (nothing when empty).
  void StartNextStep();
  // The current step ended: drop it and start the next.
  void OnCurrentStepCompleted();
  // Does nothing.
  void StopTutorial() {}

  BaseTutorialStep* CurrentStep() const { return _currentStep.get(); }
  size_t StepCount() const { return _steps.size(); }

 private:
  engine::Routine TutorialRoutine();

  std::shared_ptr<BaseTutorialStep> _currentStep;
  std::vector<std::shared_ptr<BaseTutorialStep>> _steps;
};

}  // namespace ru::tovrik::core::UI
