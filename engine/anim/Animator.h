#pragma once
#include <array>
#include <map>
#include <string>

#include "engine/anim/HumanBodyBones.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {

class Node;
class Animation;

// Animator of a model: the humanoid bone map and named parameters for whatever poses the model (a
// procedural gait, clips). The bone map is `Bones` (bone name -> node path inside the template) where
// given, and otherwise found by node name below the animator's node: a node named like the bone, with a
// rig prefix such as "mixamorig:" or "mixamorig_" ignored, e.g. "mixamorig:Head" is the Head.
// Template fields: Bones, Speed.
class Animator : public Behaviour {
 public:
  std::map<std::string, Ref<Node>> Bones;
  float speed = 1.0f;

  // The node of a humanoid bone, or null when the model has none.
  Node* GetBoneTransform(HumanBodyBones bone) const;
  // True when the model maps at least the hips and the head.
  bool isHuman() const;
  // Rebuilds the automatic map (after the skeleton changed).
  void RebuildBoneMap();

  // Named parameters (absent ones read as 0 / false).
  void SetFloat(const std::string& name, float value) { _floats[name] = value; }
  float GetFloat(const std::string& name) const;
  void SetBool(const std::string& name, bool value) { _bools[name] = value; }
  bool GetBool(const std::string& name) const;
  void SetInteger(const std::string& name, int value) { _ints[name] = value; }
  int GetInteger(const std::string& name) const;
  void SetTrigger(const std::string& name) { _bools[name] = true; }
  void ResetTrigger(const std::string& name) { _bools[name] = false; }
  // Plays a state: the clip of that name on an Animation component of the same node, if any.
  void Play(const std::string& stateName);

  template <class V>
  void Visit(V& v) {
    v("Bones", Bones);
    v("Speed", speed);
  }

  void Awake() override;

 private:
  void EnsureMap() const;
  mutable std::array<Ref<Node>, size_t(HumanBodyBones::LastBone)> _map{};
  mutable bool _mapped = false;
  std::map<std::string, float> _floats;
  std::map<std::string, bool> _bools;
  std::map<std::string, int> _ints;
};

}  // namespace engine
