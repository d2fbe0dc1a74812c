#pragma once
#include <map>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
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
// the controller's speed, and an airborne pose. On the model node next to its Animator; the controller is
// found above it. The rest pose (the bones' local poses at start) is the base and every mapped bone is
// rewritten each frame. Bone frames: y along the limb toward the body's top, z forward (the template's).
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
  struct Rest {
    glm::vec3 position;
    glm::quat rotation;
    // The last pose angles and the local rotation they gave: a bone held at the same angles (an idle
    // figure's legs and arms) skips the trigonometry.
    glm::vec3 lastEuler{0.0f};
    glm::quat lastRotation{1.0f, 0.0f, 0.0f, 0.0f};
    bool posed = false;
  };
  std::map<int, Rest> _rest;
  void Pose(int bone, const glm::vec3& eulerDegrees, const glm::vec3& offset = glm::vec3(0.0f));
  float _phase = 0.0f;
  float _blend = 0.0f;
  float _air = 0.0f;
  float _time = 0.0f;
};

}  // namespace ragdoll
