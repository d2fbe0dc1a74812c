/*
 * Maps humanoid bones to nodes of a model and answers lookups of bones, named parameters and
 * clips. The map is built on the first bone lookup rather than at Awake. `RebuildBoneMap` walks
 * the subtree matching node names, then lays the authored `Bones` entries over the result.
 * Parameters sit in plain maps that the animator stores but does not act on.
 */
#include "engine/anim/Animator.h"

#include <cstring>

#include "engine/anim/Animation.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/core/Node.h"

namespace engine {

namespace {
// Indexed by the enum value, so the order must follow `HumanBodyBones` exactly; the assert below
// catches a wrong count but not two swapped names.
constexpr const char* kBoneNames[] = {
    "Hips",         "LeftUpperLeg",  "RightUpperLeg", "LeftLowerLeg", "RightLowerLeg", "LeftFoot",     "RightFoot",
    "Spine",        "Chest",         "Neck",          "Head",         "LeftShoulder",  "RightShoulder", "LeftUpperArm",
    "RightUpperArm", "LeftLowerArm", "RightLowerArm", "LeftHand",     "RightHand",     "UpperChest"};
static_assert(std::size(kBoneNames) == size_t(HumanBodyBones::LastBone));

// Common alternative names of rigs (after the prefix is removed).
struct Alias {
  const char* name;
  HumanBodyBones bone;
};
constexpr Alias kAliases[] = {
    {"LeftUpLeg", HumanBodyBones::LeftUpperLeg}, {"RightUpLeg", HumanBodyBones::RightUpperLeg},
    {"LeftLeg", HumanBodyBones::LeftLowerLeg},   {"RightLeg", HumanBodyBones::RightLowerLeg},
    {"Spine1", HumanBodyBones::Chest},           {"Spine2", HumanBodyBones::UpperChest},
    {"LeftArm", HumanBodyBones::LeftUpperArm},   {"RightArm", HumanBodyBones::RightUpperArm},
    {"LeftForeArm", HumanBodyBones::LeftLowerArm}, {"RightForeArm", HumanBodyBones::RightLowerArm},
};

std::string StripPrefix(const std::string& name) {
  for (const char* prefix : {"mixamorig:", "mixamorig_"}) {
    size_t n = std::strlen(prefix);
    if (name.compare(0, n, prefix) == 0) return name.substr(n);
  }
  return name;
}

// Walks depth first, parent before children, so the first node that matches a bone keeps it. Exact
// names are tried before aliases: "mixamorig:LeftArm" becomes "LeftArm", is no bone name, and the
// alias gives `LeftUpperArm`, slot 13.
void Collect(Node* node, std::array<Ref<Node>, size_t(HumanBodyBones::LastBone)>& map) {
  std::string name = StripPrefix(node->name);
  HumanBodyBones bone = HumanBoneFromName(name);
  if (bone == HumanBodyBones::LastBone)
    for (const Alias& a : kAliases)
      if (name == a.name) bone = a.bone;
  if (bone != HumanBodyBones::LastBone && !map[size_t(bone)]) map[size_t(bone)] = node;
  for (Node* child : node->children()) Collect(child, map);
}
}  // namespace

const char* HumanBoneName(HumanBodyBones bone) {
  size_t i = size_t(bone);
  return i < std::size(kBoneNames) ? kBoneNames[i] : "";
}

HumanBodyBones HumanBoneFromName(const std::string& name) {
  for (size_t i = 0; i < std::size(kBoneNames); ++i)
    if (name == kBoneNames[i]) return HumanBodyBones(i);
  return HumanBodyBones::LastBone;
}

void Animator::Awake() { _mapped = false; }

// The animator's own node is not matched, since the search starts at its children. Authored
// entries come second because they must overwrite automatic matches; unknown bone names and empty
// references are skipped without a message.
void Animator::RebuildBoneMap() {
  _map.fill(Ref<Node>());
  for (Node* child : node()->children()) Collect(child, _map);
  for (const auto& [name, ref] : Bones) {
    HumanBodyBones bone = HumanBoneFromName(name);
    if (bone != HumanBodyBones::LastBone && ref) _map[size_t(bone)] = ref;
  }
  _mapped = true;
}

void Animator::EnsureMap() const {
  if (!_mapped) const_cast<Animator*>(this)->RebuildBoneMap();
}

// An empty slot triggers one rebuild and a second read, so looking up a bone the model lacks
// repeats the walk on each call.
Node* Animator::GetBoneTransform(HumanBodyBones bone) const {
  if (bone == HumanBodyBones::LastBone) return nullptr;
  EnsureMap();
  Node* n = _map[size_t(bone)].Get();
  if (!n) {
    // The skeleton may have been built after the first lookup.
    const_cast<Animator*>(this)->RebuildBoneMap();
    n = _map[size_t(bone)].Get();
  }
  return n;
}

bool Animator::isHuman() const {
  return GetBoneTransform(HumanBodyBones::Hips) && GetBoneTransform(HumanBodyBones::Head);
}

float Animator::GetFloat(const std::string& name) const {
  auto it = _floats.find(name);
  return it == _floats.end() ? 0.0f : it->second;
}
// Triggers share this map, so a set trigger reads true until it is reset or set to false.
bool Animator::GetBool(const std::string& name) const {
  auto it = _bools.find(name);
  return it != _bools.end() && it->second;
}
int Animator::GetInteger(const std::string& name) const {
  auto it = _ints.find(name);
  return it == _ints.end() ? 0 : it->second;
}

void Animator::Play(const std::string& stateName) {
  if (auto* animation = GetComponent<Animation>()) animation->Play(stateName);
}

}  // namespace engine

ENGINE_REGISTER_COMPONENT(engine::Animator, "Animator");
