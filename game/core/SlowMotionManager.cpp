/*
 * Drives the global clock speed through a single tween that sets the physics step along with it.
 * The three public speed changes all go through TweenTime, which replaces the running tween.
 */
#include "game/core/SlowMotionManager.h"

#include <cmath>

#include "engine/core/Time.h"

namespace ru::tovrik::game {

// These values are the base for every later step length and the speed that DisableSlowMotion
// returns to, so the clock should run normally when this is called.
void SlowMotionManager::Start() {
  _defaultFixedDeltaTime = engine::Time::fixedDeltaTime();
  _defaultTimeScale = engine::Time::timeScale();
}

void SlowMotionManager::EnableSlowMotion(float duration) { TweenTime(0.05f, duration); }

void SlowMotionManager::FullStop(float duration) { TweenTime(0.0f, duration); }

void SlowMotionManager::DisableSlowMotion(float duration) { TweenTime(_defaultTimeScale, duration); }

void SlowMotionManager::TweenTime(float timeScale, float tweenTime) {
  if (std::fabs(engine::Time::timeScale() - timeScale) < 0.00001f) return;
  if (_currentTween) {
    // Two live tweens would both write the clock speed, so the old one ends first.
    _currentTween->Kill(false);
    _currentTween.reset();
  }
  float defaultStep = _defaultFixedDeltaTime;
  // The clock tween runs on real time: on game time it would slow itself down and never reach a full stop.
  _currentTween = engine::Tween::To([] { return engine::Time::timeScale(); },
                                    [defaultStep](float v) {
                                      engine::Time::SetTimeScale(v);
                                      // Scaled from the stored default and not from the current
                                      // step, so repeated changes do not compound: 0.02 at speed
                                      // 0.05 gives 0.001.
                                      engine::Time::SetFixedDeltaTime(defaultStep * v);
                                    },
                                    timeScale, tweenTime)
                      ->SetTarget(static_cast<const engine::Object*>(this))
                      ->SetUpdate(true);
}

void SlowMotionManager::OnDestroy() {
  if (_currentTween) _currentTween->Kill(false);
}

}  // namespace ru::tovrik::game

ENGINE_REGISTER_COMPONENT(ru::tovrik::game::SlowMotionManager, "SlowMotionManager");
