#pragma once
#include <glm/glm.hpp>

namespace ru::tovrik::game {

// Random points on the navigation mesh.
class NavMeshUtils {
 public:
  // A random point of the navigation mesh (first area only) near `pooint`: a random point within `radius`
  // snapped to the nearest walkable point within `radius` of it; the zero vector when there is none.
  static glm::vec3 GetRandomPosition(const glm::vec3& pooint, float radius);
};

}  // namespace ru::tovrik::game
