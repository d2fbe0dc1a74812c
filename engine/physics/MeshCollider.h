#pragma once
#include <memory>
#include <string>

#include "engine/physics/Collider.h"
#include "engine/render/Mesh.h"

namespace engine {

// A collider from a mesh: `sharedMesh` (a mesh asset path in templates), or when that is unset the
// procedural primitive named by `primitive` ("Cube", "Sphere", "Capsule", "Cylinder", "Plane").
// Convex: the convex hull of the vertices (usable on dynamic bodies). Not convex: the triangles, for
// static and kinematic colliders only (on a dynamic body it is used as its convex hull, with a warning).
// Template fields: Collider's, SharedMesh, Primitive, Convex.
class MeshCollider final : public Collider {
 public:
  const std::shared_ptr<Mesh>& sharedMesh() const { return _sharedMesh; }
  void SetSharedMesh(std::shared_ptr<Mesh> mesh);
  const std::string& primitive() const { return _primitive; }
  void SetPrimitive(const std::string& name);
  bool convex() const { return _convex; }
  void SetConvex(bool value);
  ColliderShape Shape() const override;

  template <class V>
  void Visit(V& v) {
    Collider::Visit(v);
    v("SharedMesh", _sharedMesh);
    v("Primitive", _primitive);
    v("Convex", _convex);
  }

 private:
  std::shared_ptr<Mesh> _sharedMesh;
  std::string _primitive;
  bool _convex = false;
  mutable std::shared_ptr<const Mesh> _primitiveMesh;
};

}  // namespace engine
