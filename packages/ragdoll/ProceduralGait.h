#pragma once
#include <glm/gtc/quaternion.hpp>
#include <map>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class Animator;
class Node;
}  // namespace engine

namespace ragdoll {

class ThirdPersonCharacter;

// Poses the humanoid bones of the animated model every frame: idle breathing, a walk and a run blended by
// the controller's speed, an airborne pose, and a crouch. On the model node next to its Animator; the
// controller is found above it. The rest pose (the bones' local rotations at start) is the base.
// Template fields: StepsPerMeter, StrideAngle, KneeBend, ArmSwing.
class ProceduralGait : public engine::Behaviour {
 public:
  float StepsPerMeter = 1.4f;
  float StrideAngle = 35.0f;  // hip swing at full run, degrees
  float KneeBend = 50.0f;
  float ArmSwing = 30.0f;

  float phase() const { return _phase; }

  template <class V>
  void Visit(V& v) {
    v("StepsPerMeter", StepsPerMeter);
    v("StrideAngle", StrideAngle);
    v("KneeBend", KneeBend);
    v("ArmSwing", ArmSwing);
  }

  void Start() override;
  void Update() override;

 private:
  engine::Ref<engine::Animator> _animator;
  engine::Ref<ThirdPersonCharacter> _controller;
  std::map<int, glm::quat> _rest;
  float _phase = 0.0f;
  float _blend = 0.0f;
  float _time = 0.0f;
};

}  // namespace ragdoll
