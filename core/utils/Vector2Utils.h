#pragma once
#include <optional>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace ru::tovrik::core::Utils {

class Vector2Utils {
 public:
  // Intersection of segments p1-p2 and p3-p4 (p4's x and y), end points included; none for parallel or
  // collinear segments or when they do not meet.
  static std::optional<glm::vec2> GetLineSegmentsIntersection(const glm::vec2& p1, const glm::vec2& p2,
                                                              const glm::vec2& p3, const glm::vec3& p4);
};

}  // namespace ru::tovrik::core::Utils
