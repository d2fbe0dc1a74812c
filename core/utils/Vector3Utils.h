#pragma once
#include <glm/vec3.hpp>

namespace ru::tovrik::core::Utils {

class Vector3Utils {
 public:
  // Angle from a to b in degrees, signed by the side of n on which a x b lies.
  static float AngleSigned(const glm::vec3& a, const glm::vec3& b, const glm::vec3& n);
  // Each coordinate of a and b differs by at most allowedDifference.
  static bool Approximately(const glm::vec3& a, const glm::vec3& b, float allowedDifference);
};

}  // namespace ru::tovrik::core::Utils
