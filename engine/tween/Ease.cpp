/*
 * Maps a tween's linear progress from 0 to 1 onto an easing curve, and converts curve kinds to and
 * from their names. EvaluateEase clamps the progress, fills in parameters left as NaN and then
 * picks the formula, with helpers for the bounce and elastic families. The back and elastic curves
 * leave the 0 to 1 range on their way, so callers must accept such values. Nothing here keeps
 * state between calls.
 */
#include "engine/tween/Ease.h"

#include <array>
#include <cmath>
#include <limits>

namespace engine {

namespace {
constexpr float kPi = 3.14159265358979323846f;
constexpr float kBackOvershoot = 1.70158f;

// Four parabolas that meet at 1, where the bounces touch the end value. As n1 is d1 squared, the
// first reaches 1 at t = 1 / 2.75; the later ones dip to 0.75, 0.9375 and 0.984375 at their
// middles.
float OutBounce(float t) {
  constexpr float n1 = 7.5625f;
  constexpr float d1 = 2.75f;
  if (t < 1.0f / d1) return n1 * t * t;
  if (t < 2.0f / d1) {
    t -= 1.5f / d1;
    return n1 * t * t + 0.75f;
  }
  if (t < 2.5f / d1) {
    t -= 2.25f / d1;
    return n1 * t * t + 0.9375f;
  }
  t -= 2.625f / d1;
  return n1 * t * t + 0.984375f;
}

// Penner's elastic with amplitude a and period p: the amplitude below 1 is raised to 1 (it would not
// reach the end value), which is how the classic curve behaves.
float ElasticShift(float& a, float p) {
  // Written as a negated test so that a NaN amplitude is raised to 1 too. The caller's amplitude
  // changes with it, since the shift only fits the amplitude it was computed for.
  if (!(a >= 1.0f)) {
    a = 1.0f;
    return p / 4.0f;
  }
  // This shift makes a * sin(-s * 2pi / p) equal -1, which starts the out curve at 0 and ends the
  // in curve at 1. For a = 1 it gives p / 4, as above.
  return p / (2.0f * kPi) * std::asin(1.0f / a);
}

float InElastic(float t, float a, float p) {
  // The formula leaves a small remainder at this end (2^-10 scales the wave), so both ends are
  // returned exactly.
  if (t <= 0.0f) return 0.0f;
  if (t >= 1.0f) return 1.0f;
  float s = ElasticShift(a, p);
  t -= 1.0f;
  return -(a * std::pow(2.0f, 10.0f * t) * std::sin((t - s) * (2.0f * kPi) / p));
}

float OutElastic(float t, float a, float p) {
  if (t <= 0.0f) return 0.0f;
  if (t >= 1.0f) return 1.0f;
  float s = ElasticShift(a, p);
  // With a = 1 and p = 0.3, s is 0.075; t = 0.5 gives 2^-5 * 0.5 + 1, about 1.016, just past the
  // end value.
  return a * std::pow(2.0f, -10.0f * t) * std::sin((t - s) * (2.0f * kPi) / p) + 1.0f;
}

float InOutElastic(float t, float a, float p) {
  if (t <= 0.0f) return 0.0f;
  if (t >= 1.0f) return 1.0f;
  float s = ElasticShift(a, p);
  // Moves t to -1..1, so the in half runs below 0 and the out half from 0; they meet at 0.5.
  t = t * 2.0f - 1.0f;
  if (t < 0.0f) return -0.5f * (a * std::pow(2.0f, 10.0f * t) * std::sin((t - s) * (2.0f * kPi) / p));
  return a * std::pow(2.0f, -10.0f * t) * std::sin((t - s) * (2.0f * kPi) / p) * 0.5f + 1.0f;
}

// A name's position is the numeric value of its Ease, as both conversions below cast between them.
// A new kind needs its name at the same position and a larger array size.
const std::array<const char*, 32> kNames = {
    "Unset",     "Linear",     "InSine",      "OutSine",   "InOutSine",  "InQuad",      "OutQuad",
    "InOutQuad", "InCubic",    "OutCubic",    "InOutCubic", "InQuart",   "OutQuart",    "InOutQuart",
    "InQuint",   "OutQuint",   "InOutQuint",  "InExpo",    "OutExpo",    "InOutExpo",   "InCirc",
    "OutCirc",   "InOutCirc",  "InElastic",   "OutElastic", "InOutElastic", "InBack",   "OutBack",
    "InOutBack", "InBounce",   "OutBounce",   "InOutBounce"};
}  // namespace

EaseParams DefaultEaseParams() {
  // NaN means "not given", which leaves 0 usable as a real overshoot.
  return {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN()};
}

float EvaluateEase(Ease ease, float t, EaseParams params) {
  // The clamp also keeps the circular curves real: t = 1.1 would put a negative number under their
  // square roots.
  if (!(t > 0.0f)) t = 0.0f;  // also catches NaN
  if (t > 1.0f) t = 1.0f;
  // One field serves two families: the overshoot of the back curves and the amplitude of the
  // elastic ones, each with its own default.
  const float s = std::isnan(params.overshootOrAmplitude) ? kBackOvershoot : params.overshootOrAmplitude;
  const float amplitude = std::isnan(params.overshootOrAmplitude) ? 1.0f : params.overshootOrAmplitude;
  auto period = [&](float fallback) {
    // A period of zero or less falls back too, as the elastic formulas divide by it.
    return (std::isnan(params.period) || params.period <= 0.0f) ? fallback : params.period;
  };
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::InSine: return 1.0f - std::cos(t * kPi / 2.0f);
    case Ease::OutSine: return std::sin(t * kPi / 2.0f);
    case Ease::InOutSine: return -(std::cos(kPi * t) - 1.0f) / 2.0f;
    case Ease::InQuad: return t * t;
    // An unset ease behaves as OutQuad: t = 0.5 gives 0.75.
    case Ease::Unset:
    case Ease::OutQuad: return 1.0f - (1.0f - t) * (1.0f - t);
    case Ease::InOutQuad: return t < 0.5f ? 2.0f * t * t : 1.0f - std::pow(-2.0f * t + 2.0f, 2.0f) / 2.0f;
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: return 1.0f - std::pow(1.0f - t, 3.0f);
    case Ease::InOutCubic: return t < 0.5f ? 4.0f * t * t * t : 1.0f - std::pow(-2.0f * t + 2.0f, 3.0f) / 2.0f;
    case Ease::InQuart: return t * t * t * t;
    case Ease::OutQuart: return 1.0f - std::pow(1.0f - t, 4.0f);
    case Ease::InOutQuart: return t < 0.5f ? 8.0f * t * t * t * t : 1.0f - std::pow(-2.0f * t + 2.0f, 4.0f) / 2.0f;
    case Ease::InQuint: return t * t * t * t * t;
    case Ease::OutQuint: return 1.0f - std::pow(1.0f - t, 5.0f);
    case Ease::InOutQuint:
      return t < 0.5f ? 16.0f * t * t * t * t * t : 1.0f - std::pow(-2.0f * t + 2.0f, 5.0f) / 2.0f;
    case Ease::InExpo: return t <= 0.0f ? 0.0f : std::pow(2.0f, 10.0f * t - 10.0f);
    case Ease::OutExpo: return t >= 1.0f ? 1.0f : 1.0f - std::pow(2.0f, -10.0f * t);
    case Ease::InOutExpo:
      if (t <= 0.0f) return 0.0f;
      if (t >= 1.0f) return 1.0f;
      return t < 0.5f ? std::pow(2.0f, 20.0f * t - 10.0f) / 2.0f : (2.0f - std::pow(2.0f, -20.0f * t + 10.0f)) / 2.0f;
    case Ease::InCirc: return 1.0f - std::sqrt(1.0f - t * t);
    case Ease::OutCirc: return std::sqrt(1.0f - (t - 1.0f) * (t - 1.0f));
    case Ease::InOutCirc:
      return t < 0.5f ? (1.0f - std::sqrt(1.0f - 4.0f * t * t)) / 2.0f
                      : (std::sqrt(1.0f - std::pow(-2.0f * t + 2.0f, 2.0f)) + 1.0f) / 2.0f;
    case Ease::InElastic: return InElastic(t, amplitude, period(0.3f));
    case Ease::OutElastic: return OutElastic(t, amplitude, period(0.3f));
    case Ease::InOutElastic: return InOutElastic(t, amplitude, period(0.45f));
    // Negative at first: with the default overshoot, t = 0.5 gives about -0.088.
    case Ease::InBack: return t * t * ((s + 1.0f) * t - s);
    case Ease::OutBack: {
      float u = t - 1.0f;
      return 1.0f + (s + 1.0f) * u * u * u + s * u * u;
    }
    case Ease::InOutBack: {
      // Each half is scaled by 0.5, so the larger factor keeps the default overshoot near 10% of
      // the range.
      float s2 = s * 1.525f;
      return t < 0.5f ? (std::pow(2.0f * t, 2.0f) * ((s2 + 1.0f) * 2.0f * t - s2)) / 2.0f
                      : (std::pow(2.0f * t - 2.0f, 2.0f) * ((s2 + 1.0f) * (t * 2.0f - 2.0f) + s2) + 2.0f) / 2.0f;
    }
    case Ease::InBounce: return 1.0f - OutBounce(1.0f - t);
    case Ease::OutBounce: return OutBounce(t);
    case Ease::InOutBounce:
      // Each half runs a whole bounce at double speed: t = 0.25 gives (1 - OutBounce(0.5)) / 2 =
      // (1 - 0.765625) / 2, about 0.117.
      return t < 0.5f ? (1.0f - OutBounce(1.0f - 2.0f * t)) / 2.0f : (1.0f + OutBounce(2.0f * t - 1.0f)) / 2.0f;
  }
  // Reached only by a value outside the listed kinds, which then acts as linear.
  return t;
}

std::string EaseName(Ease ease) {
  auto index = static_cast<size_t>(ease);
  return index < kNames.size() ? kNames[index] : "Unset";
}

// The match is exact, including case; on failure `out` keeps its value.
bool ParseEase(const std::string& name, Ease& out) {
  for (size_t i = 0; i < kNames.size(); ++i) {
    if (name == kNames[i]) {
      out = static_cast<Ease>(i);
      return true;
    }
  }
  return false;
}

}  // namespace engine
