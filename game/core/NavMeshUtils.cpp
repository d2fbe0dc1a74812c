/*
 * Picks a random point near a given one and snaps it to the navigation mesh.
 */
#include "game/core/NavMeshUtils.h"

#include "engine/core/Random.h"
#include "engine/nav/NavMesh.h"

namespace ru::tovrik::game {

glm::vec3 NavMeshUtils::GetRandomPosition(const glm::vec3& pooint, float radius) {
  // Both steps can add up: with radius 3 the result may lie almost 6 from pooint.
  glm::vec3 candidate = pooint + engine::Random::insideUnitSphere() * radius;
  engine::NavMeshHit hit;
  if (engine::NavMesh::SamplePosition(candidate, hit, radius, 1)) return hit.position;
  return glm::vec3(0.0f);
}

}  // namespace ru::tovrik::game
