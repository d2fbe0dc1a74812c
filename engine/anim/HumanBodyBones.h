#pragma once
#include <string>

namespace engine {

// Bones of the humanoid bone map.
enum class HumanBodyBones {
  Hips = 0,
  LeftUpperLeg,
  RightUpperLeg,
  LeftLowerLeg,
  RightLowerLeg,
  LeftFoot,
  RightFoot,
  Spine,
  Chest,
  Neck,
  Head,
  LeftShoulder,
  RightShoulder,
  LeftUpperArm,
  RightUpperArm,
  LeftLowerArm,
  RightLowerArm,
  LeftHand,
  RightHand,
  UpperChest,
  LastBone
};

// The bone's name ("Hips", "LeftUpperLeg", ...), also the node name the automatic map looks for.
const char* HumanBoneName(HumanBodyBones bone);
// The bone of a name, or LastBone when the name is none of them.
HumanBodyBones HumanBoneFromName(const std::string& name);

}  // namespace engine
