#pragma once
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {

class Rigidbody2D;
class Collider2D;

struct ContactPoint2D {
  glm::vec2 point{0.0f};
  glm::vec2 normal{0.0f};  // from the other collider toward this one
};

// A 2D contact as delivered to OnCollisionEnter2D: `collider` is the other collider, `otherCollider` the
// receiver's own (the 2D engine's naming).
struct Collision2D {
  Ref<Collider2D> collider;
  Ref<Collider2D> otherCollider;
  Ref<Rigidbody2D> rigidbody;       // of `collider`
  Ref<Rigidbody2D> otherRigidbody;  // of `otherCollider`
  glm::vec2 relativeVelocity{0.0f}; // other minus this
  std::vector<ContactPoint2D> contacts;
  int contactCount() const { return int(contacts.size()); }
};

// Base of the 2D colliders (shapes in the node's xy plane, scaled by the node's x/y scale).
// Template fields: IsTrigger, Offset, Friction, Bounciness.
class Collider2D : public Behaviour {
 public:
  ~Collider2D() override;
  bool isTrigger() const { return _isTrigger; }
  void SetIsTrigger(bool value);
  const glm::vec2& offset() const { return _offset; }
  void SetOffset(const glm::vec2& value);
  float friction() const { return _friction; }
  float bounciness() const { return _bounciness; }
  Rigidbody2D* attachedRigidbody() const;

  template <class V>
  void Visit(V& v) {
    v("IsTrigger", _isTrigger);
    v("Offset", _offset);
    v("Friction", _friction);
    v("Bounciness", _bounciness);
  }

  void OnEnable() override;
  void OnDisable() override;

 protected:
  Collider2D() = default;
  void Changed();

 private:
  friend class PhysicsWorld2D;
  bool _isTrigger = false;
  glm::vec2 _offset{0.0f};
  float _friction = 0.4f;
  float _bounciness = 0.0f;
  void* _slot = nullptr;
};

// Template fields: Collider2D's, Size.
class BoxCollider2D final : public Collider2D {
 public:
  const glm::vec2& size() const { return _size; }
  void SetSize(const glm::vec2& value);
  template <class V>
  void Visit(V& v) {
    Collider2D::Visit(v);
    v("Size", _size);
  }

 private:
  glm::vec2 _size{1.0f};
};

// Template fields: Collider2D's, Radius.
class CircleCollider2D final : public Collider2D {
 public:
  float radius() const { return _radius; }
  void SetRadius(float value);
  template <class V>
  void Visit(V& v) {
    Collider2D::Visit(v);
    v("Radius", _radius);
  }

 private:
  float _radius = 0.5f;
};

}  // namespace engine
