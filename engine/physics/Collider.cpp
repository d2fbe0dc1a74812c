/*
 * Ties a collider's lifetime to the physics world and answers geometric questions about it.
 * Enabling registers it, disabling or destroying it unregisters it, and the setters store their
 * value before telling the world. bounds() and ClosestPoint() work from Shape() and the node's
 * current transform, without the world, while attachedRigidbody() and Raycast() need a registered
 * collider and otherwise return null or false.
 */
#include "engine/physics/Collider.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Mesh.h"

namespace engine {

// The derived part is already gone here, so Shape() must not be called on this object during
// Unregister. A null world is tolerated.
Collider::~Collider() {
  if (_slot)
    if (auto* w = PhysicsWorld::TryCurrent()) w->Unregister(this);
}

void Collider::OnEnable() { Engine::Current().Service<PhysicsWorld>().Register(this); }

void Collider::OnDisable() {
  if (auto* w = PhysicsWorld::TryCurrent()) w->Unregister(this);
}

// Does nothing while unregistered; the new value simply stays in its field.
void Collider::ShapeChanged() {
  if (_slot)
    if (auto* w = PhysicsWorld::TryCurrent()) w->ColliderChanged(this);
}

void Collider::SetIsTrigger(bool value) {
  if (_isTrigger == value) return;
  _isTrigger = value;
  ShapeChanged();
}
void Collider::SetCenter(const glm::vec3& value) {
  _center = value;
  ShapeChanged();
}
void Collider::SetFriction(float value) {
  _friction = value;
  ShapeChanged();
}
void Collider::SetBounciness(float value) {
  _bounciness = value;
  ShapeChanged();
}

Rigidbody* Collider::attachedRigidbody() const {
  auto* w = PhysicsWorld::TryCurrent();
  return w && _slot ? w->AttachedRigidbody(this) : nullptr;
}

Bounds Collider::bounds() const {
  ColliderShape s = Shape();
  const Node* n = node();
  Bounds b(n->TransformPoint(s.center), glm::vec3(0.0f));
  // Transforms all eight corners, since a rotated box can reach its extremes at any of them. The
  // bits of i pick the signs: 5 (binary 101) gives +x, -y, +z.
  auto box = [&](const glm::vec3& center, const glm::vec3& half) {
    for (int i = 0; i < 8; ++i) {
      glm::vec3 corner = center + glm::vec3((i & 1) ? half.x : -half.x, (i & 2) ? half.y : -half.y, (i & 4) ? half.z : -half.z);
      b.Encapsulate(n->TransformPoint(corner));
    }
  };
  glm::vec3 scale = glm::abs(n->lossyScale());
  switch (s.kind) {
    case ColliderShape::Kind::Box: box(s.center, s.size * 0.5f); break;
    case ColliderShape::Kind::Sphere: {
      // The largest axis scale keeps it a sphere: radius 0.5 under scale (1, 2, 1) gives 1.
      float r = s.radius * std::max({scale.x, scale.y, scale.z});
      b.extents = glm::vec3(r);
      break;
    }
    case ColliderShape::Kind::Capsule: {
      int axis = std::clamp(s.direction, 0, 2);
      glm::vec3 half(s.radius);
      half[axis] = std::max(s.height * 0.5f, s.radius);
      box(s.center, half);
      break;
    }
    case ColliderShape::Kind::Mesh:
      if (s.mesh) {
        Bounds mb = s.mesh->bounds();
        box(s.center + mb.center, mb.extents);
      }
      break;
  }
  return b;
}

glm::vec3 Collider::ClosestPoint(const glm::vec3& p) const {
  ColliderShape s = Shape();
  const Node* n = node();
  glm::vec3 scale = glm::abs(n->lossyScale());
  glm::quat rot = n->rotation();
  glm::vec3 c = n->TransformPoint(s.center);
  glm::vec3 local = glm::inverse(rot) * (p - c);  // rotated frame, world units
  switch (s.kind) {
    case ColliderShape::Kind::Box: {
      glm::vec3 half = glm::abs(s.size) * scale * 0.5f;
      return c + rot * glm::clamp(local, -half, half);
    }
    case ColliderShape::Kind::Sphere: {
      float r = s.radius * std::max({scale.x, scale.y, scale.z});
      glm::vec3 d = p - c;
      float len = glm::length(d);
      return len <= r ? p : c + d * (r / len);
    }
    case ColliderShape::Kind::Capsule: {
      int axis = std::clamp(s.direction, 0, 2);
      float across = axis == 0 ? std::max(scale.y, scale.z) : axis == 1 ? std::max(scale.x, scale.z) : std::max(scale.x, scale.y);
      float r = s.radius * across;
      // Half the core segment between the cap centres: height 2, radius 0.5 and scale (1, 3, 1)
      // give 3 - 0.5 = 2.5. The floor of 0 turns a short capsule into a sphere.
      float half = std::max(0.0f, s.height * scale[axis] * 0.5f - r);
      glm::vec3 onAxis(0.0f);
      onAxis[axis] = std::clamp(local[axis], -half, half);
      glm::vec3 d = local - onAxis;
      float len = glm::length(d);
      // Returning p early also avoids dividing by a zero len.
      return len <= r ? p : c + rot * (onAxis + d * (r / len));
    }
    case ColliderShape::Kind::Mesh: {
      Bounds b = bounds();
      return glm::clamp(p, b.min(), b.max());
    }
  }
  return p;
}

bool Collider::Raycast(const Ray& ray, float maxDistance, glm::vec3* point, glm::vec3* normal, float* distance) const {
  auto* w = PhysicsWorld::TryCurrent();
  if (!w || !_slot) return false;
  std::vector<RaycastHit> hits;
  // Queries the whole world, triggers included and with no practical hit limit, then picks out
  // this collider, so others in front do not hide it. On a miss the outputs stay untouched.
  w->RaycastAll(ray, maxDistance, Physics::AllLayers, QueryTriggerInteraction::Collide, hits, size_t(-1));
  for (const RaycastHit& h : hits) {
    if (h.collider.Get() != this) continue;
    if (point) *point = h.point;
    if (normal) *normal = h.normal;
    if (distance) *distance = h.distance;
    return true;
  }
  return false;
}

}  // namespace engine
