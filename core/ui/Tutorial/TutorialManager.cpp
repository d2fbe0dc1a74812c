/*
 * Keeps the queue moving through events: StartNextStep subscribes to the head step and starts it,
 * and its completion removes it and calls StartNextStep again until the queue is empty.
 */
#include "core/ui/Tutorial/TutorialManager.h"

#include <algorithm>

#include "engine/assets/TypeRegistry.h"

namespace ru::tovrik::core::UI {

void TutorialManager::AddStep(std::shared_ptr<BaseTutorialStep> step) {
  if (step) _steps.push_back(std::move(step));
}

void TutorialManager::StartTutorial() { StartRoutine(TutorialRoutine()); }

engine::Routine TutorialManager::TutorialRoutine() {
  StartNextStep();
  co_await engine::NextFrame();
}

void TutorialManager::StartNextStep() {
  if (_steps.empty()) return;
  // Held here: the step may complete (and leave the queue) inside its own Start.
  auto step = _steps.front();
  // Set and subscribed before Start, so that a step that stops inside Start is still found and
  // removed.
  _currentStep = step;
  step->CompletedEvent.Add(this, &TutorialManager::OnCurrentStepCompleted);
  step->Start();
}

void TutorialManager::OnCurrentStepCompleted() {
  // The local pointer keeps the step alive while its own event is being raised.
  if (auto step = _currentStep) {
    auto it = std::find(_steps.begin(), _steps.end(), step);
    if (it != _steps.end()) _steps.erase(it);
    step->CompletedEvent.Remove(this, &TutorialManager::OnCurrentStepCompleted);
    _currentStep.reset();
  }
  StartNextStep();
}

}  // namespace ru::tovrik::core::UI

ENGINE_REGISTER_COMPONENT(ru::tovrik::core::UI::TutorialManager, "TutorialManager");
