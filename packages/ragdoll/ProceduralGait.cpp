/*
 * Drives a procedural walk by rewriting humanoid bone poses from sine waves. Start records the
 * rest pose, Update turns the controller's speed and grounded state into smoothed blends plus a
 * step phase, and Pose applies the resulting angles on top of the rest pose. Start must have found
 * an Animator first, since Update does nothing while the rest map is empty.
 */
#include "packages/ragdoll/ProceduralGait.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/anim/Animator.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "packages/ragdoll/ThirdPersonCharacter.h"

namespace ragdoll {

using engine::HumanBodyBones;

namespace {
constexpr float kPi = 3.14159265f;
}

void ProceduralGait::Start() {
  _animator = GetComponent<engine::Animator>();
  _controller = GetComponentInParent<ThirdPersonCharacter>();
  if (!_animator) return;
  for (int b = 0; b < int(HumanBodyBones::LastBone); ++b)
    if (engine::Node* n = _animator->GetBoneTransform(HumanBodyBones(b)))
      _rest[b] = {n->localPosition(), n->localRotation()};
}

// Works from the stored rest pose, not the bone's current one, so offsets never build up over
// frames. Bones without a rest entry are skipped.
void ProceduralGait::Pose(int bone, const glm::vec3& eulerDegrees, const glm::vec3& offset) {
  auto it = _rest.find(bone);
  if (it == _rest.end() || !_animator) return;
  engine::Node* n = _animator->GetBoneTransform(HumanBodyBones(bone));
  if (!n) return;
  Rest& rest = it->second;
  // The posed flag matters on first use: lastEuler starts at zero, so a bone first asked for zero
  // angles would otherwise get the identity instead of its rest rotation.
  if (!rest.posed || std::memcmp(&eulerDegrees, &rest.lastEuler, sizeof eulerDegrees) != 0) {
    rest.lastRotation = rest.rotation * engine::EulerToQuat(eulerDegrees);
    rest.lastEuler = eulerDegrees;
    rest.posed = true;
  }
  n->SetLocalPositionAndRotation(rest.position + offset, rest.lastRotation);
}

void ProceduralGait::Update() {
  if (!_animator || _rest.empty()) return;
  float dt = engine::Time::deltaTime();
  _time += dt;
  float speed = _controller ? _controller->forwardSpeed() : 0.0f;
  float amount = _controller ? std::clamp(_controller->forwardAmount(), 0.0f, 1.0f) : 0.0f;
  bool airborne = _controller && !_controller->isGrounded();
  // Smooth blends so starts and stops do not snap.
  float k = std::clamp(dt * 8.0f, 0.0f, 1.0f);
  // At dt 0.02 this closes 16% of the gap; the clamp on k stops overshoot once dt passes 0.125.
  _blend += (amount - _blend) * k;
  _air += ((airborne ? 1.0f : 0.0f) - _air) * k;
  // One step is pi of phase, so a cycle is two steps: 2.5 m/s at 1.4 steps per metre gives 3.5
  // steps a second.
  _phase = std::fmod(_phase + dt * speed * StepsPerMeter * kPi, 2.0f * kPi);

  float a = _blend * (1.0f - _air);
  float swing = std::sin(_phase);
  float stride = StrideAngle * a;
  // Knees bend most while the leg swings forward (second half of its cycle).
  float kneeL = KneeBend * a * std::max(0.0f, std::sin(_phase + kPi * 0.5f)) + 5.0f;
  float kneeR = KneeBend * a * std::max(0.0f, std::sin(_phase - kPi * 0.5f)) + 5.0f;
  float arm = ArmSwing * a;
  float breathe = 1.5f * std::sin(_time * 2.0f) * (1.0f - a);
  // Peaks once per step, as the legs pass. With the 0.02 drop below, the hips range from -0.02 to
  // +0.01 at full run.
  float bob = 0.03f * a * std::abs(std::cos(_phase));

  // Forward swing of a limb hanging down is a negative turn about x (y up, z forward).
  Pose(int(HumanBodyBones::Hips), {0, 0, 0}, {0, bob - 0.02f * a, 0});
  Pose(int(HumanBodyBones::Spine), {8.0f * a + breathe, -6.0f * a * swing, 0});
  Pose(int(HumanBodyBones::Chest), {2.0f * a, 0, 0});
  Pose(int(HumanBodyBones::Neck), {-4.0f * a, 0, 0});
  Pose(int(HumanBodyBones::Head), {-4.0f * a - breathe, 0, 0});
  Pose(int(HumanBodyBones::LeftUpperLeg), {-stride * swing - 25.0f * _air, 0, 0});
  Pose(int(HumanBodyBones::RightUpperLeg), {stride * swing - 15.0f * _air, 0, 0});
  Pose(int(HumanBodyBones::LeftLowerLeg), {kneeL + 40.0f * _air, 0, 0});
  Pose(int(HumanBodyBones::RightLowerLeg), {kneeR + 30.0f * _air, 0, 0});
  Pose(int(HumanBodyBones::LeftFoot), {0, 0, 0});
  Pose(int(HumanBodyBones::RightFoot), {0, 0, 0});
  // Arms swing against the leg on their own side.
  Pose(int(HumanBodyBones::LeftUpperArm), {arm * swing, 0, -8.0f - 50.0f * _air});
  Pose(int(HumanBodyBones::RightUpperArm), {-arm * swing, 0, 8.0f + 50.0f * _air});
  Pose(int(HumanBodyBones::LeftLowerArm), {-20.0f * a - 10.0f, 0, 0});
  Pose(int(HumanBodyBones::RightLowerArm), {-20.0f * a - 10.0f, 0, 0});
}

}  // namespace ragdoll

ENGINE_REGISTER_COMPONENT(ragdoll::ProceduralGait, "ProceduralGait");
