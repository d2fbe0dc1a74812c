#pragma once
#include <string>

namespace engine {

// Easing curves (Penner). The numeric values are stored in authored data (templates), so they never change.
enum class Ease {
  Unset = 0,  // the tween uses TweenSettings::defaultEase
  Linear = 1,
  InSine = 2,
  OutSine = 3,
  InOutSine = 4,
  InQuad = 5,
  OutQuad = 6,
  InOutQuad = 7,
  InCubic = 8,
  OutCubic = 9,
  InOutCubic = 10,
  InQuart = 11,
  OutQuart = 12,
  InOutQuart = 13,
  InQuint = 14,
  OutQuint = 15,
  InOutQuint = 16,
  InExpo = 17,
  OutExpo = 18,
  InOutExpo = 19,
  InCirc = 20,
  OutCirc = 21,
  InOutCirc = 22,
  InElastic = 23,
  OutElastic = 24,
  InOutElastic = 25,
  InBack = 26,
  OutBack = 27,
  InOutBack = 28,
  InBounce = 29,
  OutBounce = 30,
  InOutBounce = 31,
};

// Parameters of the curves that take them; NaN fields mean "the curve's own default"
// (Back: overshoot 1.70158; Elastic: amplitude 1, period 0.3, or 0.45 for InOutElastic).
struct EaseParams {
  float overshootOrAmplitude;
  float period;
};
EaseParams DefaultEaseParams();

// Value of the curve at t in [0, 1]: 0 at t = 0 and 1 at t = 1; Back and Elastic leave [0, 1] in between.
// Unset evaluates as OutQuad. t outside [0, 1] is clamped.
float EvaluateEase(Ease ease, float t, EaseParams params = DefaultEaseParams());

// Names of the curves as written in authored data ("OutBounce"); ParseEase returns false for an unknown name.
std::string EaseName(Ease ease);
bool ParseEase(const std::string& name, Ease& out);

}  // namespace engine
