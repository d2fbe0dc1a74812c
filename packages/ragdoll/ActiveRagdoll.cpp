/*
 * Drives a set of physics bodies towards the pose of an animated model and shows the result on
 * that model's bones. CollectParts pairs bodies with bones, LateUpdate captures the animated pose,
 * and FixedUpdate steers the bodies towards the last captured pose by setting velocities. In drawn
 * frames LateUpdate then writes the bodies' pose onto the bones, and a routine puts the animated
 * pose back at the end of the frame. Kill, Resurrect and Freeze change the state, and a shared
 * weight fades the steering out and in.
 */
#include "packages/ragdoll/ActiveRagdoll.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/anim/Animator.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/RenderSystem.h"
#include "packages/ragdoll/ThirdPersonCharacter.h"

namespace ragdoll {

using engine::Node;
using engine::Rigidbody;

namespace {

std::string StripPrefix(const std::string& name) {
  for (const char* prefix : {"mixamorig:", "mixamorig_"}) {
    size_t n = std::strlen(prefix);
    if (name.compare(0, n, prefix) == 0) return name.substr(n);
  }
  return name;
}

Node* FindByName(Node* root, const std::string& name) {
  if (StripPrefix(root->name) == name) return root;
  for (Node* child : root->children())
    if (Node* found = FindByName(child, name)) return found;
  return nullptr;
}

// Rotation vector (axis x angle, radians) of the shortest rotation q.
glm::vec3 RotationVector(glm::quat q) {
  // q and -q are the same rotation; choosing w >= 0 keeps the angle at or below pi. A quarter turn
  // has s = w = 0.707, so the angle is 2 * atan2(0.707, 0.707) = 1.571.
  if (q.w < 0) q = -q;
  glm::vec3 axis(q.x, q.y, q.z);
  float s = glm::length(axis);
  // Near zero rotation the axis has no usable direction, and dividing by s would blow up.
  if (s < 1e-7f) return glm::vec3(0.0f);
  float angle = 2.0f * std::atan2(s, q.w);
  return axis / s * angle;
}

}  // namespace

void ActiveRagdoll::CollectParts() {
  _parts.clear();
  // Set even when there is no Target, so the lazy callers do not collect again and repeat the
  // warning.
  _collected = true;
  Node* model = Target.Get();
  if (!model) {
    engine::Log::Warning("ActiveRagdoll on \"" + node()->name + "\" has no Target model; its parts are not driven");
  }
  auto* animator = model ? model->GetComponent<engine::Animator>() : nullptr;
  // Pins work just for a model at or below a ThirdPersonCharacter; otherwise FixedUpdate uses a
  // pin weight of 0.
  _carried = model && model->GetComponentInParent<ThirdPersonCharacter>() != nullptr;
  for (Rigidbody* body : node()->GetComponentsInChildren<Rigidbody>(true)) {
    RagdollPart part;
    part.body = body;
    Node* bone = nullptr;
    std::string name = StripPrefix(body->node()->name);
    if (animator) {
      engine::HumanBodyBones hb = engine::HumanBoneFromName(name);
      if (hb != engine::HumanBodyBones::LastBone) bone = animator->GetBoneTransform(hb);
    }
    // Covers models without an Animator and bones the humanoid lookup did not supply.
    if (!bone && model) bone = FindByName(model, name);
    part.target = bone;
    if (bone) {
      glm::quat br = bone->rotation();
      // The offsets hold the body's pose in the bone's frame at this moment, so the body and the
      // model should be in matching poses when parts are collected.
      part.positionOffset = glm::inverse(br) * (body->node()->position() - bone->position());
      part.rotationOffset = glm::inverse(br) * body->node()->rotation();
      for (Node* n = bone->parent(); n; n = n->parent()) ++part.depth;
    }
    body->SetMaxAngularVelocity(50.0f);
    _parts.push_back(part);
  }
  // Parents must come first: LateUpdate sets world poses, and writing a parent after its child
  // would move the child again.
  std::stable_sort(_parts.begin(), _parts.end(), [](const RagdollPart& a, const RagdollPart& b) { return a.depth < b.depth; });
  CaptureAnimatedPose();
}

void ActiveRagdoll::Start() {
  if (!_collected) CollectParts();
}

void ActiveRagdoll::OnEnable() { StartRoutine(RestoreAtEndOfFrame()); }

void ActiveRagdoll::CaptureAnimatedPose() {
  Node* model = Target.Get();
  if (!model) return;
  // The pose is stored relative to the model's root, so FixedUpdate can rebuild targets from where
  // the root is now, even if it moved since the capture.
  glm::quat invRoot = glm::inverse(model->rotation());
  glm::vec3 root = model->position();
  for (RagdollPart& p : _parts) {
    Node* bone = p.target.Get();
    if (!bone) continue;
    p.animatedPosition = invRoot * (bone->position() - root);
    p.animatedRotation = invRoot * bone->rotation();
    p.captured = true;
  }
}

void ActiveRagdoll::FixedUpdate() {
  if (!_collected) CollectParts();
  float dt = engine::Time::deltaTime();
  // The gains and target velocity below divide by dt; written this way, the test rejects NaN as
  // well as zero.
  if (!(dt > 0.0f)) return;
  if (_fadeRate != 0.0f) {
    // The fade runs before the Frozen check, so it goes on while the bodies are frozen. With a
    // rate of -2 and dt = 0.02 the weight drops by 0.04 per step.
    _weight = std::clamp(_weight + _fadeRate * dt, 0.0f, 1.0f);
    if (_weight <= 0.0f || _weight >= 1.0f) _fadeRate = 0.0f;
  }
  if (_state == RagdollState::Frozen) return;
  Node* model = Target.Get();
  if (!model) return;
  float pin = _carried ? std::clamp(PinWeight, 0.0f, 1.0f) * _weight : 0.0f;
  float muscle = std::clamp(MuscleWeight, 0.0f, 1.0f) * _weight;
  // A dead body keeps at least this much muscle after the weight has faded to 0.
  if (_state == RagdollState::Dead) muscle = std::max(muscle, _settings.deadMuscleWeight);
  if (pin <= 0.0f && muscle <= 0.0f) return;
  glm::quat rootRot = model->rotation();
  glm::vec3 rootPos = model->position();
  // At strength 1 the gain closes the whole error in one step: with dt = 0.02 it is 50, so an
  // error of 0.1 asks for a speed of 5.
  float pinGain = std::clamp(PinStrength, 0.0f, 1.0f) / dt;
  float muscleGain = std::clamp(MuscleStrength, 0.0f, 1.0f) / dt;
  for (RagdollPart& p : _parts) {
    Rigidbody* body = p.body.Get();
    if (!body || !p.captured || body->isKinematic() || !body->isActiveAndEnabled()) continue;
    glm::vec3 bonePos = rootPos + rootRot * p.animatedPosition;
    glm::quat boneRot = rootRot * p.animatedRotation;
    glm::vec3 targetPos = bonePos + boneRot * p.positionOffset;
    glm::quat targetRot = boneRot * p.rotationOffset;

    glm::vec3 targetVelocity(0.0f);
    // Without an earlier target there is no motion to measure, so the first step uses zero
    // velocity.
    if (p.hasLastTarget) targetVelocity = (targetPos - p.lastTarget) / dt;
    if (glm::length(targetVelocity) > 20.0f) targetVelocity = glm::vec3(0.0f);  // the model was teleported
    p.lastTarget = targetPos;
    p.hasLastTarget = true;

    glm::vec3 pos = body->node()->position();
    glm::vec3 error = targetPos - pos;
    // A body farther away than MaxPinDistance is not pulled back, though its muscles still turn
    // it.
    if (pin > 0.0f && glm::length(error) <= MaxPinDistance) {
      glm::vec3 v = body->velocity();
      glm::vec3 desired = targetVelocity + error * pinGain;
      // Moves the velocity part of the way to the desired one: a pin of 0.25 covers a quarter of
      // the difference and leaves the rest to physics.
      body->SetVelocity(v + (desired - v) * pin);
    }
    if (muscle > 0.0f) {
      glm::vec3 w = body->angularVelocity();
      // Target times inverse current is the world-space turn still to be made.
      glm::vec3 desired = RotationVector(targetRot * glm::inverse(body->node()->rotation())) * muscleGain;
      body->SetAngularVelocity(w + (desired - w) * muscle);
    }
  }
}

void ActiveRagdoll::LateUpdate() {
  if (!_collected) CollectParts();
  // The animation of this frame is final now: keep it as the pins' target, then show the body (only a
  // drawn frame shows it: nothing after this call reads the bones before they are put back).
  CaptureAnimatedPose();
  if (!MapToModel || !Target || !engine::RenderSystem::FrameIsDrawn()) return;
  // Saving is finished before any bone is written, so if two bodies share a bone, both save its
  // animated pose.
  for (RagdollPart& p : _parts) {
    Node* bone = p.target.Get();
    if (!bone) continue;
    p.savedLocalPosition = bone->localPosition();
    p.savedLocalRotation = bone->localRotation();
  }
  for (RagdollPart& p : _parts) {  // parents first (sorted by depth)
    Node* bone = p.target.Get();
    Rigidbody* body = p.body.Get();
    if (!bone || !body) continue;
    // Inverts the offsets from CollectParts: the body's rotation is boneRot * rotationOffset, so
    // the bone's is the body's times the inverse offset.
    glm::quat boneRot = body->node()->rotation() * glm::inverse(p.rotationOffset);
    glm::vec3 bonePos = body->node()->position() - boneRot * p.positionOffset;
    bone->SetPositionAndRotation(bonePos, boneRot);
  }
  _mapped = true;
}

engine::Routine ActiveRagdoll::RestoreAtEndOfFrame() {
  for (;;) {
    co_await engine::EndOfFrame();
    // Without a mapping in this frame the saved poses are stale or unset and must not be written.
    if (!_mapped) continue;
    _mapped = false;
    // Children last: restoring local poses in any order gives the same result.
    for (RagdollPart& p : _parts) {
      Node* bone = p.target.Get();
      if (!bone) continue;
      // Otherwise a bone the animation does not write would keep the body's pose, and the next
      // capture would take it as the target.
      bone->SetLocalPositionAndRotation(p.savedLocalPosition, p.savedLocalRotation);
    }
  }
}

void ActiveRagdoll::Kill() { Kill(StateSettings::Default()); }

void ActiveRagdoll::Kill(const StateSettings& settings) {
  // Frozen bodies are kinematic, and FixedUpdate skips those, so they must become dynamic before
  // they can fall.
  if (_state == RagdollState::Frozen) SetKinematic(false);
  bool already = _state == RagdollState::Dead;
  _settings = settings;
  if (settings.killDuration <= 0.0f) {
    _weight = 0.0f;
    // Kill may be called again while dead: the new settings are stored, but a fade-out already
    // running keeps its rate unless the new duration is zero or less.
    _fadeRate = 0.0f;
  } else if (!already || _fadeRate >= 0.0f) {
    // The rate is measured from full weight, so a body at weight 0.5 fades out in half of
    // killDuration.
    _fadeRate = -1.0f / settings.killDuration;
  }
  if (!already) SetState(RagdollState::Dead);
}

void ActiveRagdoll::Resurrect() {
  // A frozen ragdoll is not affected; its bodies stay kinematic.
  if (_state != RagdollState::Dead) return;
  if (_settings.getUpDuration <= 0.0f) {
    _weight = 1.0f;
    _fadeRate = 0.0f;
  } else {
    // The weight rises from its present value, so resurrecting halfway through a fade-out takes
    // about half of getUpDuration.
    _fadeRate = 1.0f / _settings.getUpDuration;
  }
  SetState(RagdollState::Alive);
}

void ActiveRagdoll::Freeze() {
  if (_state == RagdollState::Frozen) return;
  // The weight and any running fade are left as they are.
  SetKinematic(true);
  SetState(RagdollState::Frozen);
}

void ActiveRagdoll::SetKinematic(bool kinematic) {
  if (!_collected) CollectParts();
  for (RagdollPart& p : _parts)
    if (Rigidbody* b = p.body.Get()) b->SetIsKinematic(kinematic);
}

void ActiveRagdoll::SetState(RagdollState s) {
  if (_state == s) return;
  _state = s;
  // Raised after the state is stored, so a listener reading it sees the new one.
  onStateChanged.Raise(s);
}

const std::vector<RagdollPart>& ActiveRagdoll::parts() const {
  // Lets callers ask for parts before Start has run; the offsets are then taken from the pose at
  // that moment.
  if (!_collected) const_cast<ActiveRagdoll*>(this)->CollectParts();
  return _parts;
}

// The prefix is stripped from the body's name but not from the argument, so pass "Hips", not
// "mixamorig:Hips".
Rigidbody* ActiveRagdoll::GetPart(const std::string& name) const {
  if (!_collected) const_cast<ActiveRagdoll*>(this)->CollectParts();
  for (const RagdollPart& p : _parts)
    if (p.body && StripPrefix(p.body->node()->name) == name) return p.body.Get();
  return nullptr;
}

Rigidbody* ActiveRagdoll::hips() const {
  if (Rigidbody* h = GetPart("Hips")) return h;
  // With no body named "Hips", the first part in depth order that still has a body stands in.
  for (const RagdollPart& p : _parts)
    if (p.body) return p.body.Get();
  return nullptr;
}

std::vector<engine::Collider*> ActiveRagdoll::colliders() const {
  return node()->GetComponentsInChildren<engine::Collider>(true);
}

}  // namespace ragdoll

ENGINE_REGISTER_COMPONENT(ragdoll::ActiveRagdoll, "ActiveRagdoll");
