#pragma once
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Ref.h"

namespace engine {

class Collider;
class Rigidbody;
class Node;

// One point of a contact, seen from the receiving side: `normal` points from the other collider toward
// this one; `separation` is negative while the shapes overlap.
struct ContactPoint {
  glm::vec3 point{0.0f};
  glm::vec3 normal{0.0f};
  float separation = 0.0f;
  Ref<Collider> thisCollider;
  Ref<Collider> otherCollider;
};

// A collision as delivered to OnCollisionEnter/Exit of the behaviours on one of the two colliders' nodes
// (and on its rigidbody's node). `collider` is the *other* collider, `thisCollider` the receiver's own.
// Safe to copy and keep: the references read as null once their objects are destroyed.
struct Collision {
  Ref<Collider> collider;      // the other collider
  Ref<Collider> thisCollider;  // the receiving side's collider
  Ref<Rigidbody> rigidbody;    // the other collider's rigidbody (null for a static collider)
  // Velocity of the other body relative to this one (other - this) at the step the contact began,
  // before the solver resolved it. Zero on exit.
  glm::vec3 relativeVelocity{0.0f};
  // Total impulse the solver applied at the contact in that step (world, toward this side).
  glm::vec3 impulse{0.0f};
  std::vector<ContactPoint> contacts;  // empty on exit

  int contactCount() const { return int(contacts.size()); }
  // The i-th contact point; i must be below contactCount().
  const ContactPoint& GetContact(int i) const { return contacts.at(size_t(i)); }
  // The other collider's node (null once it is destroyed).
  Node* node() const;
  Node* transform() const { return node(); }
};

}  // namespace engine
