#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"

namespace engine {

class Node;

// Draws a mesh deformed by bones: vertex i follows Σ weight × bone.localToWorld × bindpose[bone]. With no
// bones (or no weights) it draws like a MeshRenderer at the root bone or its own node. Skinning runs on
// the CPU once per frame in which the mesh is drawn or its bounds are asked for.
class SkinnedMeshRenderer final : public Renderer {
 public:
  std::string mesh;                 // primitive name or mesh resource path
  std::vector<Ref<Node>> bones;     // one per bind pose
  Ref<Node> rootBone;

  template <class V>
  void Visit(V& v) {
    Renderer::Visit(v);
    v("mesh", mesh);
    v("bones", bones);
    v("rootBone", rootBone);
  }

  std::shared_ptr<Mesh> sharedMesh() const;
  void SetSharedMesh(std::shared_ptr<Mesh> m);
  Bounds bounds() const override;
  // The mesh in world space for this frame (positions and normals skinned). Valid until the next frame.
  const Mesh& SkinnedWorldMesh() const;
  bool skinned() const;

 private:
  mutable std::string _resolvedName;
  mutable std::shared_ptr<Mesh> _resolved;
  mutable Mesh _skinned;
  mutable uint64_t _skinnedFrame = ~0ull;
};

}  // namespace engine
