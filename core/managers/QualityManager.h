#pragma once
#include <cstdint>

#include "engine/core/Behaviour.h"
#include "engine/core/Routine.h"

namespace ru::tovrik::core::Managers {

// Adaptive quality: measures the mean frame rate over fixed periods and steps the engine's quality level
// down when the game runs slowly and up when it runs fast, until the level has settled or starts to
// oscillate; then it removes itself (the level it reached stays).
class QualityManager final : public engine::Behaviour {
 public:
  float SecondsToWaitBetweenCalculations = 10.0f;
  int32_t IterationsWithoutChangesToStop = 6;
  float LowerFpsThreshold = 30.0f;
  float UpperFpsThreshold = 55.0f;

  template <class V>
  void Visit(V& v) {
    v("SecondsToWaitBetweenCalculations", SecondsToWaitBetweenCalculations);
    v("IterationsWithoutChangesToStop", IterationsWithoutChangesToStop);
    v("LowerFpsThreshold", LowerFpsThreshold);
    v("UpperFpsThreshold", UpperFpsThreshold);
  }

  void Start() override;
  void Update() override;

  int32_t framesCount() const { return _framesCount; }
  float currentAverageFps() const { return _currentAverageFps; }
  int32_t stability() const { return _stability; }
  int32_t flickering() const { return _flickering; }
  bool removed() const { return _removed; }

 private:
  engine::Routine Adapt();
  void Remove();

  int32_t _framesCount = 0;
  float _currentAverageFps = 0.0f;
  int32_t _stability = 0;
  bool _lastMovementWasDown = false;
  int32_t _flickering = 0;
  bool _removed = false;
};

}  // namespace ru::tovrik::core::Managers
