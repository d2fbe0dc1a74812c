/*
 * Compares 3D vectors by signed angle and by coordinate tolerance.
 */
#include "core/utils/Vector3Utils.h"

#include <cmath>

#include <glm/geometric.hpp>

namespace ru::tovrik::core::Utils {

float Vector3Utils::AngleSigned(const glm::vec3& a, const glm::vec3& b, const glm::vec3& n) {
  // With unit n along a x b, the arguments are proportional to sine and cosine: x to y around z
  // gives atan2(1, 0), 90 degrees.
  return std::atan2(glm::dot(n, glm::cross(a, b)), glm::dot(a, b)) * 57.29578f;
}

bool Vector3Utils::Approximately(const glm::vec3& a, const glm::vec3& b, float allowedDifference) {
  return std::abs(a.x - b.x) <= allowedDifference && std::abs(a.y - b.y) <= allowedDifference &&
         std::abs(a.z - b.z) <= allowedDifference;
}

}  // namespace ru::tovrik::core::Utils
