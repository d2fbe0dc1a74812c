/*
 * Keeps a line's point list within range and derives its world-space points, from which the bounds
 * are built.
 */
#include "engine/render/LineRenderer.h"

#include "engine/assets/TypeRegistry.h"
#include "engine/core/Node.h"

namespace engine {

// A negative count is clamped to 0 first, since -1 cast to size_t would ask for an enormous list.
void LineRenderer::SetPositionCount(int count) { positions.resize(size_t(std::max(0, count)), glm::vec3(0.0f)); }

void LineRenderer::SetPosition(int index, const glm::vec3& p) {
  if (index >= 0 && index < int(positions.size())) positions[index] = p;
}

glm::vec3 LineRenderer::GetPosition(int index) const {
  return index >= 0 && index < int(positions.size()) ? positions[index] : glm::vec3(0.0f);
}

std::vector<glm::vec3> LineRenderer::WorldPositions() const {
  if (useWorldSpace) return positions;
  std::vector<glm::vec3> out;
  out.reserve(positions.size());
  const glm::mat4& m = node()->localToWorldMatrix();
  // The w of 1 makes the node's translation apply to the point.
  for (auto& p : positions) out.push_back(glm::vec3(m * glm::vec4(p, 1.0f)));
  return out;
}

Bounds LineRenderer::bounds() const {
  auto points = WorldPositions();
  if (points.empty()) return Bounds(node()->position(), glm::vec3(0.0f));
  // Starting at the first point keeps the world origin out of the box.
  Bounds b(points[0], glm::vec3(0.0f));
  for (auto& p : points) b.Encapsulate(p);
  b.Expand(std::max(startWidth, endWidth));
  return b;
}

ENGINE_REGISTER_COMPONENT(LineRenderer, "LineRenderer");

}  // namespace engine
