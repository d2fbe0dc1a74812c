#pragma once
#include <memory>
#include <string>

#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"

namespace engine {

// Holds the mesh of a node for its MeshRenderer (kept for code that looks the mesh up separately).
// "mesh" is a primitive name ("Cube", "Sphere", ...) or a mesh resource path.
class MeshFilter final : public Behaviour {
 public:
  std::string mesh;

  template <class V>
  void Visit(V& v) {
    v("mesh", mesh);
  }
  // The resolved mesh (cached until `mesh` changes); null when unknown.
  std::shared_ptr<Mesh> sharedMesh() const;
  void SetSharedMesh(std::shared_ptr<Mesh> m);

 private:
  mutable std::string _resolvedName;
  mutable std::shared_ptr<Mesh> _resolved;
};

// Draws a mesh with its material at the node's transform. The mesh is the renderer's own "mesh" field
// when set, else the MeshFilter's on the same node.
class MeshRenderer final : public Renderer {
 public:
  std::string mesh;

  template <class V>
  void Visit(V& v) {
    Renderer::Visit(v);
    v("mesh", mesh);
  }

  std::shared_ptr<Mesh> sharedMesh() const;
  void SetSharedMesh(std::shared_ptr<Mesh> m);
  Bounds bounds() const override;

 private:
  mutable std::string _resolvedName;
  mutable std::shared_ptr<Mesh> _resolved;
};

}  // namespace engine
