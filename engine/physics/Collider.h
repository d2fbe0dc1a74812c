#pragma once
#include <memory>

#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"
#include "engine/render/Bounds.h"
#include "engine/render/Ray.h"

namespace engine {

class Rigidbody;
class Mesh;
class PhysicsWorld;

// Engine-side description of a collider's shape in its node's local space (before the node's scale).
struct ColliderShape {
  enum class Kind { Box, Sphere, Capsule, Mesh };
  Kind kind = Kind::Box;
  glm::vec3 center{0.0f};
  glm::vec3 size{1.0f};     // box
  float radius = 0.5f;      // sphere, capsule
  float height = 2.0f;      // capsule (end to end, caps included)
  int direction = 1;        // capsule axis: 0 x, 1 y, 2 z
  std::shared_ptr<const Mesh> mesh;  // mesh
  bool convex = false;               // mesh: convex hull instead of a triangle mesh
};

// Base of the 3D colliders. A collider belongs to the nearest enabled Rigidbody on its node or an
// ancestor (all solid colliders of one body form its shape); without one it is static. A static
// collider whose node moves is carried along as a kinematic body, so authored motion of a platform
// without a Rigidbody still pushes and carries what stands on it.
//
// The collider takes part in the world while it is enabled and its node is active; its layer is its
// node's layer, read every physics step (changing the layer at run time updates the filtering).
// Triggers (isTrigger) report OnTriggerEnter/Exit and never push anything.
//
// Template fields: IsTrigger, Center, Friction, Bounciness (plus the shape's own fields).
class Collider : public Behaviour {
 public:
  ~Collider() override;

  bool isTrigger() const { return _isTrigger; }
  void SetIsTrigger(bool value);
  const glm::vec3& center() const { return _center; }
  void SetCenter(const glm::vec3& value);
  float friction() const { return _friction; }
  void SetFriction(float value);
  float bounciness() const { return _bounciness; }
  void SetBounciness(float value);

  // The Rigidbody this collider moves with, or null for a static collider (or while it is not enabled).
  Rigidbody* attachedRigidbody() const;
  // World-space axis-aligned bounds (from the node's current transform).
  Bounds bounds() const;
  // The point on the collider nearest to p (p itself when inside); convex shapes exactly, meshes by bounds.
  glm::vec3 ClosestPoint(const glm::vec3& p) const;
  // Ray test against this collider only.
  bool Raycast(const Ray& ray, float maxDistance, glm::vec3* point = nullptr, glm::vec3* normal = nullptr,
               float* distance = nullptr) const;

  // Shape in node-local space (center included).
  virtual ColliderShape Shape() const = 0;

  template <class V>
  void Visit(V& v) {
    v("IsTrigger", _isTrigger);
    v("Center", _center);
    v("Friction", _friction);
    v("Bounciness", _bounciness);
  }

  void OnEnable() override;
  void OnDisable() override;

 protected:
  Collider() = default;
  // A shape field changed: the world rebuilds the shape before the next step or query.
  void ShapeChanged();

 private:
  friend class PhysicsWorld;
  bool _isTrigger = false;
  glm::vec3 _center{0.0f};
  float _friction = 0.6f;
  float _bounciness = 0.0f;
  void* _slot = nullptr;  // the world's record of this collider while registered
};

}  // namespace engine
