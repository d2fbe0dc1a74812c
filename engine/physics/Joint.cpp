/*
 * Implements the shared life cycle of the joints, their property setters and the hinge's angle
 * reading. Enabling registers the joint with the PhysicsWorld, disabling unregisters it, and in
 * between each setter stores its value and calls Changed, which passes the news on while the joint
 * has a slot. No constraint is built here; the world does that from the stored fields. The
 * registrations at the end make the concrete joint types available as components by name.
 */
#include "engine/physics/Joint.h"

#include <algorithm>

#include "engine/assets/TypeRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/FixedJoint.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SpringJoint.h"

namespace engine {

Joint::~Joint() {
  if (_slot)
    if (auto* w = PhysicsWorld::TryCurrent()) w->Unregister(this);
}

// A joint that has broken stays out of the world even if it is enabled again.
void Joint::OnEnable() {
  if (_broken) return;
  Engine::Current().Service<PhysicsWorld>().Register(this);
}
void Joint::OnDisable() {
  if (auto* w = PhysicsWorld::TryCurrent()) w->Unregister(this);
}
// With no slot set, the new value is merely stored and no world is told.
void Joint::Changed() {
  if (_slot)
    if (auto* w = PhysicsWorld::TryCurrent()) w->JointChanged(this);
}

Rigidbody* Joint::body() const { return GetComponent<Rigidbody>(); }

void Joint::SetConnectedBody(Rigidbody* b) {
  _connectedBody = b;
  Changed();
}
void Joint::SetAnchor(const glm::vec3& local) {
  _anchor = local;
  Changed();
}
void Joint::SetConnectedAnchor(const glm::vec3& local) {
  _connectedAnchor = local;
  Changed();
}
void Joint::SetAutoConfigureConnectedAnchor(bool value) {
  _autoConfigureConnectedAnchor = value;
  Changed();
}
void Joint::SetAxis(const glm::vec3& local) {
  _axis = local;
  Changed();
}
void Joint::SetBreakForce(float value) {
  _breakForce = value;
  Changed();
}
void Joint::SetBreakTorque(float value) {
  _breakTorque = value;
  Changed();
}
void Joint::SetEnableCollision(bool value) {
  _enableCollision = value;
  Changed();
}

void HingeJoint::SetUseLimits(bool value) {
  _useLimits = value;
  Changed();
}
void HingeJoint::SetLimits(const JointLimits& value) {
  _limits = value;
  Changed();
}
void HingeJoint::SetUseMotor(bool value) {
  _useMotor = value;
  Changed();
}
void HingeJoint::SetMotor(const JointMotor& value) {
  _motor = value;
  Changed();
}
// Returns 0 without a body; a missing connected body counts as an unrotated world.
float HingeJoint::angle() const {
  // Relative rotation of the own body against the connected one (or the world) about the axis.
  Rigidbody* own = body();
  if (!own) return 0.0f;
  glm::quat qa = own->rotation();
  glm::quat qb = connectedBody() ? connectedBody()->rotation() : glm::quat(1, 0, 0, 0);
  glm::quat rel = glm::inverse(qb) * qa * glm::inverse(_initialRelative);
  glm::vec3 axisWorld = glm::normalize(qb * glm::normalize(axis()));
  glm::vec3 v(rel.x, rel.y, rel.z);
  float twist = 2.0f * std::atan2(glm::dot(v, glm::inverse(qb) * axisWorld), rel.w);
  // The arctangent spans -180 to 180 degrees, so doubling it can give up to 360 either way. The
  // loops fold that back: 270 becomes -90.
  float degrees = glm::degrees(twist);
  while (degrees > 180.0f) degrees -= 360.0f;
  while (degrees < -180.0f) degrees += 360.0f;
  return degrees;
}
// The reference pose is taken anew on each enable, before registration, so angle() reads 0 in the
// pose the bodies have at that moment.
void HingeJoint::OnEnable() {
  Rigidbody* own = body();
  if (own) {
    glm::quat qb = connectedBody() ? connectedBody()->rotation() : glm::quat(1, 0, 0, 0);
    _initialRelative = glm::inverse(qb) * own->rotation();
  }
  Joint::OnEnable();
}

void CharacterJoint::SetSwingAxis(const glm::vec3& local) {
  _swingAxis = local;
  Changed();
}
// The arguments may come in either order: (30, -20) is stored as low -20 and high 30.
void CharacterJoint::SetTwistLimits(float low, float high) {
  _lowTwistLimit = std::min(low, high);
  _highTwistLimit = std::max(low, high);
  Changed();
}
void CharacterJoint::SetSwingLimits(float swing1, float swing2) {
  _swing1Limit = swing1;
  _swing2Limit = swing2;
  Changed();
}
// Free means that no limit can bind: both swings reach 180 and the twist covers -180 to 180. One
// narrower limit is enough to return false.
bool CharacterJoint::isFree() const {
  return _swing1Limit >= 180.0f && _swing2Limit >= 180.0f && _lowTwistLimit <= -180.0f && _highTwistLimit >= 180.0f;
}

}  // namespace engine

ENGINE_REGISTER_COMPONENT(engine::FixedJoint, "FixedJoint");
ENGINE_REGISTER_COMPONENT(engine::SpringJoint, "SpringJoint");
ENGINE_REGISTER_COMPONENT(engine::HingeJoint, "HingeJoint");
ENGINE_REGISTER_COMPONENT(engine::CharacterJoint, "CharacterJoint");
