/*
 * Solves p1 + t * d1 = p3 + u * d2 with 2D cross products; both factors must lie in 0..1.
 */
#include "core/utils/Vector2Utils.h"

namespace ru::tovrik::core::Utils {

std::optional<glm::vec2> Vector2Utils::GetLineSegmentsIntersection(const glm::vec2& p1, const glm::vec2& p2,
                                                                   const glm::vec2& p3, const glm::vec3& p4) {
  const glm::vec2 d1 = p2 - p1;
  const glm::vec2 d2 = glm::vec2(p4.x, p4.y) - p3;
  const float den = d1.x * d2.y - d1.y * d2.x;
  if (den == 0.0f) return std::nullopt;
  // For (0,0)-(4,0) and (1,-1)-(1,1), den is 8, u is 0.5 and t is 0.25, giving (1,0).
  const float u = (d1.y * (p3.x - p1.x) - d1.x * (p3.y - p1.y)) / den;
  if (u < 0.0f || u > 1.0f) return std::nullopt;
  const float t = ((p3.x - p1.x) * d2.y - (p3.y - p1.y) * d2.x) / den;
  if (t < 0.0f || t > 1.0f) return std::nullopt;
  return p1 + t * d1;
}

}  // namespace ru::tovrik::core::Utils
