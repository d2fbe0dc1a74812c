#pragma once
#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/glm.hpp>

namespace ru::tovrik::game {

// Angle and comparison helpers with the engine's conventions (degrees).
class MathUtils {
 public:
  // Approximate float equality, relative to the magnitude of the values.
  static bool Approximately(float a, float b) {
    return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)),
                                       std::numeric_limits<float>::epsilon() * 8.0f);
  }
  // Approximate vector equality (the engine's ==: squared distance below 1e-10).
  static bool ApproximatelyZero(const glm::vec3& v) { return glm::dot(v, v) < 1e-10f; }
  static bool ApproximatelyZero(const glm::vec2& v) { return glm::dot(v, v) < 1e-10f; }
  // Shortest signed difference from `current` to `target`, in (-180, 180].
  static float DeltaAngle(float current, float target) {
    float d = std::fmod(target - current, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    if (d <= -180.0f) d += 360.0f;
    return d;
  }
  // Interpolates between two angles along the shorter arc (t clamped to [0, 1]).
  static float LerpAngle(float a, float b, float t) {
    return a + DeltaAngle(a, b) * std::clamp(t, 0.0f, 1.0f);
  }
  // Signed angle in degrees from `from` to `to` (counter-clockwise positive); 0 for a zero vector.
  static float SignedAngle(const glm::vec2& from, const glm::vec2& to) {
    float lf = glm::length(from), lt = glm::length(to);
    if (lf < 1e-15f || lt < 1e-15f) return 0.0f;
    float cross = from.x * to.y - from.y * to.x;
    float dot = glm::dot(from, to);
    return glm::degrees(std::atan2(cross, dot));
  }
  // Makes `tangent` a unit vector perpendicular to the unit `normal` (Gram-Schmidt). When the tangent lies
  // along the normal (nothing is left after the projection) a fixed perpendicular of the normal is chosen,
  // so the result is never the zero vector.
  static glm::vec3 OrthoNormalize(const glm::vec3& normal, glm::vec3 tangent) {
    tangent -= glm::dot(tangent, normal) * normal;
    float length = glm::length(tangent);
    if (length > 1e-5f) return tangent / length;
    if (std::fabs(normal.z) > 0.70710678f) {  // in the y-z plane
      float k = 1.0f / std::sqrt(normal.y * normal.y + normal.z * normal.z);
      return {0.0f, -normal.z * k, normal.y * k};
    }
    float k = 1.0f / std::sqrt(normal.x * normal.x + normal.y * normal.y);  // in the x-y plane
    return {-normal.y * k, normal.x * k, 0.0f};
  }
  // Critically damped smoothing of `current` toward `target` (the game-engine SmoothDamp, no speed cap).
  static glm::vec2 SmoothDamp(const glm::vec2& current, const glm::vec2& target, glm::vec2& currentVelocity,
                              float smoothTime, float deltaTime) {
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * deltaTime;
    float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    glm::vec2 change = current - target;
    glm::vec2 temp = (currentVelocity + omega * change) * deltaTime;
    currentVelocity = (currentVelocity - omega * temp) * exp;
    glm::vec2 output = target + (change + temp) * exp;
    // Do not overshoot the target.
    if (glm::dot(target - current, output - target) > 0.0f) {
      output = target;
      currentVelocity = (output - target) / std::max(deltaTime, 1e-6f);
    }
    return output;
  }
};

}  // namespace ru::tovrik::game
