/*
 * Dresses an existing rig in another renderer's mesh by rebuilding the bone list from matching
 * names. UpdateMeshRenderer collects the old rig's nodes, strips the prefixes from both sides and
 * looks up each new bone among them.
 */
#include "game/core/SkinnedMeshUpdater.h"

#include <vector>

#include "engine/core/Node.h"
#include "engine/render/SkinnedMeshRenderer.h"

namespace ru::tovrik::game {

namespace {
// Depth first with the parent ahead of its children, so when names repeat, the match is the first
// node in this order.
void Collect(engine::Node* node, std::vector<engine::Node*>& out) {
  out.push_back(node);
  for (auto* child : node->children()) Collect(child, out);
}
}  // namespace

std::string SkinnedMeshUpdater::StripPrefixes(const std::string& name) {
  std::string result = name;
  for (const char* prefix : PREFIXES) {
    std::string p(prefix);
    // The search resumes at the place of the erasure, so prefixes in a row all go:
    // "mixamorig:mixamorig:Hips" becomes "Hips".
    for (size_t at = result.find(p); at != std::string::npos; at = result.find(p, at)) result.erase(at, p.size());
  }
  return result;
}

void SkinnedMeshUpdater::UpdateMeshRenderer(engine::SkinnedMeshRenderer* oldMeshRenderer,
                                            engine::SkinnedMeshRenderer* newMeshRenderer) {
  if (!oldMeshRenderer || !newMeshRenderer) return;
  oldMeshRenderer->SetSharedMesh(newMeshRenderer->sharedMesh());

  std::vector<engine::Node*> candidates;
  // A renderer without a root bone is searched from its own node down.
  engine::Node* root = oldMeshRenderer->rootBone ? oldMeshRenderer->rootBone.Get() : oldMeshRenderer->node();
  Collect(root, candidates);
  std::vector<std::string> candidateNames;
  candidateNames.reserve(candidates.size());
  for (auto* c : candidates) candidateNames.push_back(StripPrefixes(c->name));

  std::vector<engine::Ref<engine::Node>> bones;
  bones.reserve(newMeshRenderer->bones.size());
  for (const auto& bone : newMeshRenderer->bones) {
    engine::Node* match = nullptr;
    if (bone) {
      std::string wanted = StripPrefixes(bone->name);
      for (size_t i = 0; i < candidates.size() && !match; ++i)
        if (candidateNames[i] == wanted) match = candidates[i];
    }
    // An unmatched bone still takes its slot as null. The mesh's skin weights refer to bones by
    // index, so dropping one would shift all later bones.
    bones.emplace_back(match);
  }
  oldMeshRenderer->bones = std::move(bones);
  oldMeshRenderer->SetSharedMaterial(newMeshRenderer->sharedMaterial());
}

}  // namespace ru::tovrik::game
