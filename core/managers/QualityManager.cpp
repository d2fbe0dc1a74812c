/*
 * Averages the frame rate in Update while the Adapt routine wakes once per period, compares the
 * mean with two thresholds and resets it. The two share _framesCount and _currentAverageFps, and
 * _removed stops both.
 */
#include "core/managers/QualityManager.h"

#include "engine/assets/TypeRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/platform/Quality.h"

namespace ru::tovrik::core::Managers {

void QualityManager::Start() { StartRoutine(Adapt()); }

void QualityManager::Update() {
  float dt = engine::Time::deltaTime();
  // A paused frame (time scale 0) has no rate; counting it would make the mean infinite.
  if (dt <= 0.0f || _removed) return;
  _framesCount += 1;
  // Running mean without a stored sum: frames at 50 and 25 give 50, then 50 + (25 - 50) / 2 =
  // 37.5.
  _currentAverageFps += (1.0f / dt - _currentAverageFps) / float(_framesCount);
}

void QualityManager::Remove() {
  _removed = true;
  engine::Destroy(this);
}

engine::Routine QualityManager::Adapt() {
  auto& quality = engine::platform::Quality::Current();
  while (!_removed) {
    co_await engine::WaitForSeconds(SecondsToWaitBetweenCalculations);
    if (_currentAverageFps < LowerFpsThreshold) {
      quality.DecreaseLevel();
      _stability -= 1;
      // Only a change of direction counts; the flag starts false, so a first step down already
      // counts.
      if (!_lastMovementWasDown) _flickering += 1;
      _lastMovementWasDown = true;
      if (_flickering >= 2) Remove();
    } else if (_currentAverageFps > UpperFpsThreshold) {
      quality.IncreaseLevel();
      _stability -= 1;
      if (_lastMovementWasDown) _flickering += 1;
      _lastMovementWasDown = false;
    } else {
      _stability += 1;
    }
    // With the default 6, seven quiet periods in a row from the start are needed, about 70
    // seconds.
    if (_stability > IterationsWithoutChangesToStop) Remove();
    _framesCount = 0;
    _currentAverageFps = 0.0f;
  }
}

ENGINE_REGISTER_COMPONENT(QualityManager, "QualityManager");

}  // namespace ru::tovrik::core::Managers
