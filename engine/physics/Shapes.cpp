// The concrete collider shapes and their template registration.
#include <algorithm>

#include "engine/assets/TypeRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Mesh.h"

namespace engine {

void BoxCollider::SetSize(const glm::vec3& value) {
  _size = value;
  ShapeChanged();
}
ColliderShape BoxCollider::Shape() const {
  ColliderShape s;
  s.kind = ColliderShape::Kind::Box;
  s.center = center();
  // A negative size gives the same box as its positive counterpart: (-2, 1, 1) becomes (2, 1, 1).
  // The field itself keeps its sign.
  s.size = glm::abs(_size);
  return s;
}

void SphereCollider::SetRadius(float value) {
  _radius = value;
  ShapeChanged();
}
ColliderShape SphereCollider::Shape() const {
  ColliderShape s;
  s.kind = ColliderShape::Kind::Sphere;
  s.center = center();
  s.radius = std::abs(_radius);
  return s;
}

void CapsuleCollider::SetRadius(float value) {
  _radius = value;
  ShapeChanged();
}
void CapsuleCollider::SetHeight(float value) {
  _height = value;
  ShapeChanged();
}
void CapsuleCollider::SetDirection(int axis) {
  _direction = std::clamp(axis, 0, 2);
  ShapeChanged();
}
ColliderShape CapsuleCollider::Shape() const {
  ColliderShape s;
  s.kind = ColliderShape::Kind::Capsule;
  s.center = center();
  s.radius = std::abs(_radius);
  // The height covers the end caps too, so it can't be less than the diameter: radius 0.5 with
  // height 0.6 gives 1.0, which is a sphere.
  s.height = std::max(std::abs(_height), 2.0f * s.radius);
  s.direction = std::clamp(_direction, 0, 2);
  return s;
}

void MeshCollider::SetSharedMesh(std::shared_ptr<Mesh> mesh) {
  _sharedMesh = std::move(mesh);
  ShapeChanged();
}
void MeshCollider::SetPrimitive(const std::string& name) {
  _primitive = name;
  // Shape() looks a primitive up only while this cache is null, so without the reset it would go
  // on returning the mesh of the old name.
  _primitiveMesh.reset();
  ShapeChanged();
}
void MeshCollider::SetConvex(bool value) {
  _convex = value;
  ShapeChanged();
}
ColliderShape MeshCollider::Shape() const {
  ColliderShape s;
  s.kind = ColliderShape::Kind::Mesh;
  s.center = center();
  s.convex = _convex;
  // An assigned mesh wins over the primitive name. With neither, the shape keeps its default mesh
  // value.
  if (_sharedMesh) {
    s.mesh = _sharedMesh;
  } else if (!_primitive.empty()) {
    // Looked up on first use and then reused. An unknown name leaves the cache null, so the lookup
    // and its warning repeat at each call.
    if (!_primitiveMesh) {
      _primitiveMesh = Mesh::Primitive(_primitive);
      if (!_primitiveMesh) Log::Warning("MeshCollider: unknown primitive \"" + _primitive + "\"");
    }
    s.mesh = _primitiveMesh;
  }
  return s;
}

}  // namespace engine

ENGINE_REGISTER_COMPONENT(engine::BoxCollider, "BoxCollider");
ENGINE_REGISTER_COMPONENT(engine::SphereCollider, "SphereCollider");
ENGINE_REGISTER_COMPONENT(engine::CapsuleCollider, "CapsuleCollider");
ENGINE_REGISTER_COMPONENT(engine::MeshCollider, "MeshCollider");
