#pragma once
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/render/Bounds.h"

namespace engine {
class Node;
}

namespace camera_rig {

// One framed object: its node, its share of the group's centre (weight; 0 leaves it out) and the radius
// around it that must stay in view.
struct TargetGroupMember {
  engine::Ref<engine::Node> target;
  float weight = 1.0f;
  float radius = 0.0f;

  template <class V>
  void Visit(V& v) {
    v("target", target);
    v("weight", weight);
    v("radius", radius);
  }
};

// A weighted group of targets for a framing camera. Members whose node is gone or inactive, or whose
// weight is 0, are left out of the framing.
class CameraTargetGroup final : public engine::Behaviour {
 public:
  std::vector<TargetGroupMember> m_Targets;

  template <class V>
  void Visit(V& v) {
    v("m_Targets", m_Targets);
  }

  // Appends a member (a node already in the group gets the new weight and radius instead).
  void AddMember(engine::Node* target, float weight, float radius);
  // Removes the member of the node; nothing when it is not in the group.
  void RemoveMember(engine::Node* target);
  // Index of the node's member, or -1.
  int FindMember(const engine::Node* target) const;
  // No member takes part in the framing.
  bool IsEmpty() const;
  // Box around every taking-part member's sphere (world space); an empty box at the group's node when empty.
  engine::Bounds BoundingBox() const;
  // Weighted mean of the taking-part members' positions (the group's node when empty).
  glm::vec3 Center() const;
  // Members that take part now: their position, weight and radius.
  struct Point {
    glm::vec3 position;
    float weight;
    float radius;
  };
  std::vector<Point> ActivePoints() const;
};

}  // namespace camera_rig
