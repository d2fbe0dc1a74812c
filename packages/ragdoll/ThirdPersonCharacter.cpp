/*
 * Moves a figure kinematically, one physics step at a time. FixedUpdate first carries the node
 * with its ground, then applies the command's turn and motion, trims motion into walls, adds
 * vertical speed and finally searches for ground again. The ground found is remembered for the
 * next step's carry and jump test, so the order of these stages matters. While the ragdoll is not
 * alive FollowRagdoll replaces all of this, and GetUp runs once before walking resumes.
 */
#include "packages/ragdoll/ThirdPersonCharacter.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/TypeRegistry.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "packages/ragdoll/ActiveRagdoll.h"
#include "packages/ragdoll/UserControl.h"

namespace ragdoll {

using engine::Node;
using engine::Physics;
using engine::QueryTriggerInteraction;
using engine::RaycastHit;

namespace {
// Zero along +z and +90 degrees along +x, matching YawRotation.
float YawOf(const glm::vec3& dir) { return std::atan2(dir.x, dir.z); }
glm::quat YawRotation(float radians) { return glm::angleAxis(radians, glm::vec3(0, 1, 0)); }
// Yaw angle of a rotation's forward axis.
float YawOf(const glm::quat& q) { return YawOf(q * glm::vec3(0, 0, 1)); }
// Keeps turns on the short way round: a difference of 350 degrees becomes -10.
float WrapAngle(float a) {
  while (a > 3.14159265f) a -= 6.2831853f;
  while (a < -3.14159265f) a += 6.2831853f;
  return a;
}
}  // namespace

UserControl* ThirdPersonCharacter::Control() {
  if (!_control) _control = GetComponent<UserControl>();
  return _control.Get();
}

// The hips height is measured here, so the figure has to be standing at start; FollowRagdoll and
// GetUp subtract it to get from hips to feet.
void ThirdPersonCharacter::Start() {
  if (!Ragdoll) Ragdoll = node()->root()->GetComponentInChildren<ActiveRagdoll>(true);
  if (Ragdoll)
    if (engine::Rigidbody* hips = Ragdoll->hips()) _hipsHeight = hips->node()->position().y - node()->position().y;
}

// Ground and speeds are cleared even without hips, so no stale ground carries the node when
// walking resumes.
void ThirdPersonCharacter::FollowRagdoll() {
  engine::Rigidbody* hips = Ragdoll ? Ragdoll->hips() : nullptr;
  _following = true;
  _grounded = false;
  _groundNode.Reset();
  _verticalSpeed = 0.0f;
  _forwardSpeed = 0.0f;
  if (!hips) return;
  glm::vec3 h = hips->node()->position();
  glm::vec3 p(h.x, h.y - _hipsHeight, h.z);
  _velocity = hips->velocity();
  node()->SetPosition(p);
}

void ThirdPersonCharacter::GetUp() {
  _following = false;
  _verticalSpeed = 0.0f;
  engine::Rigidbody* hips = Ragdoll ? Ragdoll->hips() : nullptr;
  if (!hips) return;
  // Stand up where the hips lie, on the ground below them when there is one near.
  glm::vec3 h = hips->node()->position();
  glm::vec3 p(h.x, h.y - _hipsHeight, h.z);
  RaycastHit hit;
  // Starts slightly above the hips so that hips lying on the floor still find it. On a miss the
  // height derived from the hips stays.
  if (Physics::Raycast(h + glm::vec3(0, 0.1f, 0), {0, -1, 0}, hit, _hipsHeight + 1.0f, GroundLayers,
                       QueryTriggerInteraction::Ignore))
    p.y = hit.point.y;
  node()->SetPosition(p);
}

void ThirdPersonCharacter::FixedUpdate() {
  float dt = engine::Time::deltaTime();
  // The velocity below divides by dt.
  if (!(dt > 0.0f)) return;
  if (Ragdoll && !Ragdoll->isAlive()) {
    FollowRagdoll();
    return;
  }
  if (_following) GetUp();

  Node* self = node();
  glm::vec3 p = self->position();
  float yaw = YawOf(self->rotation());

  // Ride the ground: keep the foot point fixed in the ground object's frame.
  if (_grounded && _groundNode) {
    glm::vec3 carried = _groundNode->TransformPoint(_groundLocal);
    if (glm::length(carried - p) < 1.0f) p = carried;  // more is a teleport of the ground, not a ride
    // Only the yaw of the ground's turn is taken over, so a tilting platform does not tip the
    // figure.
    glm::quat dq = _groundNode->rotation() * glm::inverse(_groundRotation);
    yaw += WrapAngle(YawOf(dq));
  }
  glm::vec3 start = p;

  ControlState s = Control() ? Control()->state : ControlState{};
  glm::vec3 move(s.move.x, 0.0f, s.move.z);
  float amount = glm::length(move);
  // Shorter moves keep their length, as it is the speed fraction; (3, 0, 4) becomes (0.6, 0, 0.8).
  if (amount > 1.0f) move /= amount, amount = 1.0f;
  if (s.crouch) move *= 0.5f;
  glm::vec3 horizontal = move * RunSpeed;

  // Face the look point (or the way it walks).
  glm::vec3 look = s.lookPos - p;
  look.y = 0.0f;
  // A look point almost on the node gives no usable direction. If the move is zero too, the yaw
  // stays.
  if (glm::length(look) < 0.05f) look = move;
  if (glm::length(look) > 1e-4f) {
    float want = YawOf(look);
    float delta = WrapAngle(want - yaw);
    // 540 degrees per second at dt 0.02 allows 10.8 degrees per step.
    float maxTurn = glm::radians(TurnSpeed) * dt;
    yaw += std::clamp(delta, -maxTurn, maxTurn);
  }

  // Walls: steep surfaces ahead stop the motion into them (sliding along them).
  float speed = glm::length(horizontal);
  if (speed > 1e-4f) {
    glm::vec3 dir = horizontal / speed;
    RaycastHit hit;
    // The sphere's underside is at StepHeight, so lower ledges pass beneath it and are left to the
    // ground check.
    glm::vec3 origin = p + glm::vec3(0, StepHeight + Radius, 0);
    if (Physics::SphereCast(origin, Radius, dir, hit, speed * dt + 0.02f, GroundLayers, QueryTriggerInteraction::Ignore) &&
        hit.normal.y < 0.5f) {
      glm::vec3 n(hit.normal.x, 0.0f, hit.normal.z);
      if (glm::length(n) > 1e-4f) {
        n = glm::normalize(n);
        float into = glm::dot(horizontal, n);
        // Removes just the part going into the wall: (2, 0, 1) against normal (-1, 0, 0) leaves
        // (0, 0, 1). Motion away from it is untouched.
        if (into < 0.0f) horizontal -= n * into;
      }
    }
  }

  // Gravity and jumping.
  glm::vec3 g = Physics::gravity();
  // Must come before _grounded is cleared, as it relies on the previous step's ground.
  if (s.jump && canJumpNow()) _verticalSpeed = JumpPower;
  if (!_grounded) _verticalSpeed += g.y * dt;
  p += horizontal * dt;
  p.y += _verticalSpeed * dt;

  // Ground below (a short sphere cast from step height).
  _grounded = false;
  _groundNode.Reset();
  // Skipped while rising, otherwise the snap below would cancel a jump on its first step.
  if (_verticalSpeed <= 0.0f) {
    float probe = 0.1f;
    glm::vec3 origin = p + glm::vec3(0, StepHeight + probe, 0);
    float reach = StepHeight + GroundCheckDistance + std::max(0.0f, -_verticalSpeed * dt);
    RaycastHit hit;
    if (Physics::SphereCast(origin, probe, {0, -1, 0}, hit, reach, GroundLayers, QueryTriggerInteraction::Ignore) &&
        hit.normal.y > 0.5f) {
      p.y = hit.point.y;
      _verticalSpeed = 0.0f;
      _grounded = true;
      _groundNode = hit.node();
    }
  }
  glm::quat rotation = YawRotation(yaw);
  self->SetPositionAndRotation(p, rotation);
  // Stored after the final pose is set, so the next step can work out how far the ground has
  // moved.
  if (_groundNode) {
    _groundLocal = _groundNode->InverseTransformPoint(p);
    _groundRotation = _groundNode->rotation();
  }
  _velocity = (p - start) / dt + glm::vec3(0.0f);
  _forwardSpeed = glm::length(horizontal);
}

// Reads the cached control without looking it up, so Control() has to run earlier in the step.
bool ThirdPersonCharacter::canJumpNow() const {
  const UserControl* c = _control.Get();
  return _grounded && (!c || c->canJump);
}

}  // namespace ragdoll

ENGINE_REGISTER_COMPONENT(ragdoll::ThirdPersonCharacter, "ThirdPersonCharacter");
