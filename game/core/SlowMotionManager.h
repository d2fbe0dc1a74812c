#pragma once
#include "engine/assets/TypeRegistry.h"
#include "engine/core/Behaviour.h"
#include "engine/tween/Tween.h"

namespace ru::tovrik::game {

// Eases the game clock to slow motion, to a full stop or back to normal, keeping the physics step in
// proportion to the clock speed so physics stays smooth at low speed. Its operations are authored actions.
class SlowMotionManager : public engine::Behaviour {
 public:
  // Eases the clock speed to 0.05 over `duration` seconds.
  void EnableSlowMotion(float duration);
  // Eases the clock speed to 0 over `duration` seconds.
  void FullStop(float duration);
  // Eases the clock speed back to the speed it had when this component started.
  void DisableSlowMotion(float duration);
  // Eases the clock speed to `timeScale` over `tweenTime` seconds (killing a running clock tween); does
  // nothing when the clock already runs within 0.00001 of that speed.
  void TweenTime(float timeScale, float tweenTime);

  float defaultFixedDeltaTime() const { return _defaultFixedDeltaTime; }
  float defaultTimeScale() const { return _defaultTimeScale; }
  bool isTweening() const { return _currentTween && _currentTween->IsActive(); }

  template <class V>
  void Visit(V& v) {}
  static void Actions(engine::ActionTable<SlowMotionManager>& t) {
    t("EnableSlowMotion", &SlowMotionManager::EnableSlowMotion);
    t("FullStop", &SlowMotionManager::FullStop);
    t("DisableSlowMotion", &SlowMotionManager::DisableSlowMotion);
  }

  void Start() override;
  void OnDestroy() override;

 private:
  float _defaultFixedDeltaTime = 0.02f;
  float _defaultTimeScale = 1.0f;
  engine::TweenHandle _currentTween;
};

}  // namespace ru::tovrik::game
