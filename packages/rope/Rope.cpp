/*
 * Builds a chain of capsule bodies between two points and reports its shape. Build runs once, from
 * Awake or an earlier outside call, and fills the link list that the lookup and polyline methods
 * read. Each link's +y axis points from rope start to rope end, and the joint anchors and end
 * points rely on that. LateUpdate passes the current polyline to a LineRenderer on the same node.
 */
#include "packages/rope/Rope.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/assets/TypeRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/LineRenderer.h"

namespace rope {

using engine::Node;
using engine::Rigidbody;

namespace {
// Rotation that turns +y onto dir.
glm::quat AlongY(const glm::vec3& dir) {
  glm::vec3 up(0, 1, 0);
  float d = glm::dot(up, dir);
  // Near-parallel vectors have almost no cross product to normalize, so both extremes are handled
  // apart. The default rope, straight down, takes the half turn about x.
  if (d > 0.9999f) return glm::quat(1, 0, 0, 0);
  if (d < -0.9999f) return glm::angleAxis(3.14159265f, glm::vec3(1, 0, 0));
  return glm::angleAxis(std::acos(d), glm::normalize(glm::cross(up, dir)));
}
}  // namespace

void Rope::Awake() { Build(); }

void Rope::Build() {
  if (_built) return;
  // Set before the checks, so a rope whose ends coincide stays without links on later calls too.
  _built = true;
  int segments = std::clamp(Segments, 1, 200);
  if (segments != Segments) engine::Log::Warning("Rope on \"" + node()->name + "\": Segments clamped to 1..200");
  glm::vec3 a = node()->TransformPoint(StartPoint);
  glm::vec3 b = node()->TransformPoint(EndPoint);
  glm::vec3 span = b - a;
  float length = glm::length(span);
  if (length < 1e-4f) {
    engine::Log::Warning("Rope on \"" + node()->name + "\": start and end coincide; no links made");
    return;
  }
  glm::vec3 dir = span / length;
  _linkLength = length / float(segments);
  // Keeps links longer than they are thick: a 2 m rope of 10 links has 0.2 m links and a cap of
  // 0.09.
  float radius = std::clamp(Radius, 0.001f, _linkLength * 0.45f);
  glm::quat rotation = AlongY(dir);
  _links.clear();
  Rigidbody* previous = nullptr;
  for (int i = 0; i < segments; ++i) {
    Node* link = Node::Create("Link " + std::to_string(i), node());
    link->tag = LinkTag;
    link->SetLayer(LinkLayer);
    // Links are placed by their centres, hence the half: link 0 of that rope sits 0.1 m from the
    // start.
    link->SetPositionAndRotation(a + dir * (_linkLength * (float(i) + 0.5f)), rotation);
    auto* capsule = link->AddComponent<engine::CapsuleCollider>();
    capsule->SetRadius(radius);
    capsule->SetHeight(_linkLength + 2.0f * radius);
    auto* body = link->AddComponent<Rigidbody>();
    body->SetMass(std::max(LinkMass, 1e-3f));
    body->SetDrag(0.1f);
    body->SetAngularDrag(0.5f);
    body->SetMaxAngularVelocity(30.0f);
    // The first link gets no joint here, leaving the rope's start free.
    if (previous) {
      auto* joint = link->AddComponent<engine::CharacterJoint>();
      joint->SetSwingLimits(180.0f, 180.0f);
      joint->SetTwistLimits(-180.0f, 180.0f);
      // The link's own start, where the previous link ends.
      joint->SetAnchor({0, -_linkLength * 0.5f, 0});
      joint->SetConnectedBody(previous);
    }
    _links.push_back(body);
    previous = body;
  }
}

// Negative indices count from the end: -1 in a rope of 10 gives link 9. Out of range, or with no
// links, the result is null.
Rigidbody* Rope::GetLink(int index) const {
  if (index < 0) index += int(_links.size());
  return index >= 0 && index < int(_links.size()) ? _links[size_t(index)].Get() : nullptr;
}

Rigidbody* Rope::LinkAtEnd(bool end) const { return GetLink(end ? -1 : 0); }

glm::vec3 Rope::LinkEndPoint(int index, bool atEnd) const {
  Rigidbody* link = GetLink(index);
  // Without such a link the configured end point stands in.
  if (!link) return node()->TransformPoint(atEnd ? EndPoint : StartPoint);
  return link->node()->TransformPoint({0, (atEnd ? 0.5f : -0.5f) * _linkLength, 0});
}

std::vector<glm::vec3> Rope::positions() const {
  std::vector<glm::vec3> out;
  // Neighbours share a joint, so each link adds its start and just the last adds its end. No links
  // gives an empty list.
  for (int i = 0; i < int(_links.size()); ++i) out.push_back(LinkEndPoint(i, false));
  if (!_links.empty()) out.push_back(LinkEndPoint(int(_links.size()) - 1, true));
  return out;
}

void Rope::LateUpdate() {
  if (auto* line = GetComponent<engine::LineRenderer>()) {
    // The points are already in world space.
    line->useWorldSpace = true;
    line->positions = positions();
  }
}

}  // namespace rope

ENGINE_REGISTER_COMPONENT(rope::Rope, "Rope");
