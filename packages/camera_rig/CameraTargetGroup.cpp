/*
 * Keeps the list of framed nodes and derives a box and a weighted centre from it. Both go through
 * ActivePoints, which filters the members afresh on each call, so a node that is switched off or
 * on changes the result without any edit to the list.
 */
#include "packages/camera_rig/CameraTargetGroup.h"

#include <algorithm>

#include "engine/assets/TypeRegistry.h"
#include "engine/core/Node.h"

namespace camera_rig {

void CameraTargetGroup::AddMember(engine::Node* target, float weight, float radius) {
  if (!target) return;
  int index = FindMember(target);
  if (index >= 0) {
    m_Targets[index].weight = weight;
    m_Targets[index].radius = radius;
    return;
  }
  m_Targets.push_back({target, weight, radius});
}

void CameraTargetGroup::RemoveMember(engine::Node* target) {
  int index = FindMember(target);
  if (index >= 0) m_Targets.erase(m_Targets.begin() + index);
}

int CameraTargetGroup::FindMember(const engine::Node* target) const {
  // An entry whose node is gone also yields null, so a null search must not match it.
  if (!target) return -1;
  for (size_t i = 0; i < m_Targets.size(); ++i)
    if (m_Targets[i].target.Get() == target) return int(i);
  return -1;
}

std::vector<CameraTargetGroup::Point> CameraTargetGroup::ActivePoints() const {
  std::vector<Point> points;
  for (const auto& m : m_Targets) {
    engine::Node* n = m.target.Get();
    if (!n || !n->activeInHierarchy() || m.weight <= 0.0f) continue;
    points.push_back({n->position(), m.weight, std::max(0.0f, m.radius)});
  }
  return points;
}

bool CameraTargetGroup::IsEmpty() const { return ActivePoints().empty(); }

engine::Bounds CameraTargetGroup::BoundingBox() const {
  auto points = ActivePoints();
  if (points.empty()) return engine::Bounds(node()->position(), glm::vec3(0.0f));
  // Seeding with the first member's box keeps the world origin out of the result unless a member
  // covers it.
  engine::Bounds box = engine::Bounds::FromMinMax(points[0].position - points[0].radius, points[0].position + points[0].radius);
  for (auto& p : points) box.Encapsulate(engine::Bounds::FromMinMax(p.position - p.radius, p.position + p.radius));
  return box;
}

glm::vec3 CameraTargetGroup::Center() const {
  auto points = ActivePoints();
  if (points.empty()) return node()->position();
  glm::vec3 sum(0.0f);
  float weights = 0.0f;
  for (auto& p : points) {
    sum += p.position * p.weight;
    weights += p.weight;
  }
  // ActivePoints passes only weights above 0, so the divisor is positive. Weight 1 at x = 0 and
  // weight 3 at x = 8 give x = 6.
  return sum / weights;
}

ENGINE_REGISTER_COMPONENT(CameraTargetGroup, "CameraTargetGroup");

}  // namespace camera_rig
