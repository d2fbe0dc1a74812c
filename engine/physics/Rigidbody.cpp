/*
 * Carries a body's settings and passes its motion to the physics world of the current engine.
 * Enabling registers the body and disabling unregisters it; the slot pointer tells whether it is
 * registered. While it is, velocities, forces and sleep state go through the world, and setters
 * store their value first and then report the change. Without a slot or a world, getters answer
 * from the component's own fields or node, and forces are dropped without an error.
 */
#include "engine/physics/Rigidbody.h"

#include <algorithm>

#include "engine/assets/TypeRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

// TryCurrent can return null, so a body destroyed when no world exists skips the unregistering.
Rigidbody::~Rigidbody() {
  if (_slot)
    if (auto* w = PhysicsWorld::TryCurrent()) w->Unregister(this);
}

void Rigidbody::OnEnable() { Engine::Current().Service<PhysicsWorld>().Register(this); }
void Rigidbody::OnDisable() {
  if (auto* w = PhysicsWorld::TryCurrent()) w->Unregister(this);
}

// Setters call this after writing their field. BodyChanged is called with reshape left false,
// because mass, drag, gravity use and constraints leave the shape and centre of mass alone.
void Rigidbody::PropertiesChanged() {
  if (_slot)
    if (auto* w = PhysicsWorld::TryCurrent()) w->BodyChanged(this);
}

void Rigidbody::SetMass(float value) {
  // Bullet treats a mass of zero as a static body, so zero and negative values are raised to a
  // tiny positive mass.
  _mass = std::max(value, 1e-7f);
  PropertiesChanged();
}
void Rigidbody::SetDrag(float value) {
  _drag = std::max(value, 0.0f);
  PropertiesChanged();
}
void Rigidbody::SetAngularDrag(float value) {
  _angularDrag = std::max(value, 0.0f);
  PropertiesChanged();
}
void Rigidbody::SetUseGravity(bool value) {
  _useGravity = value;
  PropertiesChanged();
}
void Rigidbody::SetIsKinematic(bool value) {
  // Setting the same value again returns here, so it neither clears velocities nor marks the body
  // changed.
  if (_isKinematic == value) return;
  if (value && _slot) {
    // Keep nothing of the dynamic motion: a kinematic body moves only with its node.
    _velocity = glm::vec3(0.0f);
    _angularVelocity = glm::vec3(0.0f);
  }
  _isKinematic = value;
  PropertiesChanged();
}
void Rigidbody::SetConstraints(int flags) {
  // Bits outside FreezeAll are dropped.
  _constraints = flags & FreezeAll;
  PropertiesChanged();
}
void Rigidbody::SetMaxAngularVelocity(float value) { _maxAngularVelocity = std::max(value, 0.0f); }

glm::vec3 Rigidbody::centerOfMass() const {
  auto* w = PhysicsWorld::TryCurrent();
  return w && _slot ? w->LocalCenterOfMass(this) : _centerOfMass;
}
void Rigidbody::SetCenterOfMass(const glm::vec3& local) {
  _centerOfMass = local;
  _automaticCenterOfMass = false;
  // The reshape flag is needed because collider shapes are placed relative to the centre of mass,
  // so moving it means rebuilding the body; velocities are kept.
  if (auto* w = PhysicsWorld::TryCurrent(); w && _slot) w->BodyChanged(this, true);
}
void Rigidbody::ResetCenterOfMass() {
  _automaticCenterOfMass = true;
  if (auto* w = PhysicsWorld::TryCurrent(); w && _slot) w->BodyChanged(this, true);
}
glm::vec3 Rigidbody::worldCenterOfMass() const {
  auto* w = PhysicsWorld::TryCurrent();
  return w && _slot ? w->WorldCenterOfMass(this) : node()->TransformPoint(_centerOfMass);
}

// The slot first: a body out of the world answers from its own fields without looking the world up.
glm::vec3 Rigidbody::velocity() const {
  auto* w = _slot ? PhysicsWorld::TryCurrent() : nullptr;
  return w ? w->Velocity(this) : _velocity;
}
void Rigidbody::SetVelocity(const glm::vec3& v) {
  if (auto* w = _slot ? PhysicsWorld::TryCurrent() : nullptr) w->SetVelocity(this, v);
  else _velocity = v;
}
glm::vec3 Rigidbody::angularVelocity() const {
  auto* w = _slot ? PhysicsWorld::TryCurrent() : nullptr;
  return w ? w->AngularVelocity(this) : _angularVelocity;
}
void Rigidbody::SetAngularVelocity(const glm::vec3& av) {
  if (auto* w = _slot ? PhysicsWorld::TryCurrent() : nullptr) w->SetAngularVelocity(this, av);
  else _angularVelocity = av;
}
glm::vec3 Rigidbody::GetPointVelocity(const glm::vec3& worldPoint) const {
  // Adds the spin's share to the linear velocity: spinning at (0,0,2), a point one unit along +x
  // from the centre of mass gains (0,2,0).
  return velocity() + glm::cross(angularVelocity(), worldPoint - worldCenterOfMass());
}

glm::vec3 Rigidbody::position() const { return node()->position(); }
glm::quat Rigidbody::rotation() const { return node()->rotation(); }
void Rigidbody::SetPosition(const glm::vec3& p) { node()->SetPosition(p); }
void Rigidbody::SetRotation(const glm::quat& q) { node()->SetRotation(q); }
void Rigidbody::MovePosition(const glm::vec3& p) {
  node()->SetPosition(p);
  // The node has already moved; this tells the world to measure the body's velocity per step,
  // which SetPosition does not do.
  if (auto* w = PhysicsWorld::TryCurrent(); w && _slot) w->MovedByStep(this);
}
void Rigidbody::MoveRotation(const glm::quat& q) {
  node()->SetRotation(q);
  if (auto* w = PhysicsWorld::TryCurrent(); w && _slot) w->MovedByStep(this);
}

void Rigidbody::AddForce(const glm::vec3& force, ForceMode mode) {
  if (auto* w = PhysicsWorld::TryCurrent(); w && _slot) w->AddForce(this, force, mode);
}
void Rigidbody::AddRelativeForce(const glm::vec3& localForce, ForceMode mode) {
  AddForce(node()->TransformDirection(localForce), mode);
}
void Rigidbody::AddTorque(const glm::vec3& torque, ForceMode mode) {
  if (auto* w = PhysicsWorld::TryCurrent(); w && _slot) w->AddTorque(this, torque, mode);
}
void Rigidbody::AddRelativeTorque(const glm::vec3& localTorque, ForceMode mode) {
  AddTorque(node()->TransformDirection(localTorque), mode);
}
void Rigidbody::AddForceAtPosition(const glm::vec3& force, const glm::vec3& worldPoint, ForceMode mode) {
  if (auto* w = PhysicsWorld::TryCurrent(); w && _slot) w->AddForceAtPosition(this, force, worldPoint, mode);
}

void Rigidbody::AddExplosionForce(float force, const glm::vec3& position, float radius, float upwardsModifier,
                                  ForceMode mode) {
  auto* w = PhysicsWorld::TryCurrent();
  // Kinematic bodies move only with their node, so explosions skip them.
  if (!w || !_slot || _isKinematic) return;
  Bounds b = w->BodyBounds(this);
  // The nearest point of the bounds takes the push; a position inside them is its own nearest
  // point, giving distance 0 and full strength. Bounds without size fall back to the centre of
  // mass.
  glm::vec3 closest = b.extents == glm::vec3(0.0f) ? worldCenterOfMass() : glm::clamp(position, b.min(), b.max());
  float distance = glm::length(closest - position);
  if (radius > 0.0f && distance > radius) return;
  // Strength falls off linearly: force 100 with radius 5 at distance 2 gives 60. A radius of zero
  // or less means no falloff and no range limit.
  float strength = radius > 0.0f ? force * (1.0f - distance / radius) : force;
  // Lowering the origin tilts the push upwards but leaves the strength alone, since distance was
  // measured from the real position.
  glm::vec3 origin = position - glm::vec3(0.0f, upwardsModifier, 0.0f);
  glm::vec3 dir = closest - origin;
  // Normalizing a near-zero vector would give invalid numbers, so the direction falls back to the
  // centre of mass, then to straight up.
  if (glm::length(dir) < 1e-6f) dir = worldCenterOfMass() - origin;
  if (glm::length(dir) < 1e-6f) dir = glm::vec3(0.0f, 1.0f, 0.0f);
  w->AddForceAtPosition(this, glm::normalize(dir) * strength, closest, mode);
}

void Rigidbody::Sleep() {
  if (auto* w = PhysicsWorld::TryCurrent(); w && _slot) w->Sleep(this);
}
void Rigidbody::WakeUp() {
  if (auto* w = PhysicsWorld::TryCurrent(); w && _slot) w->WakeUp(this);
}
bool Rigidbody::IsSleeping() const {
  auto* w = PhysicsWorld::TryCurrent();
  return w && _slot && w->IsSleeping(this);
}

}  // namespace engine

ENGINE_REGISTER_COMPONENT(engine::Rigidbody, "Rigidbody");
