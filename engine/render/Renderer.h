#pragma once
#include <memory>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/render/Bounds.h"
#include "engine/render/Material.h"

namespace engine {

// Base of everything drawn in the 3D scene (meshes, skinned meshes, lines, particles). Each renderer has
// one shared material (loaded materials are shared by path: assigning another one swaps the look of this
// renderer only; changing the material's fields changes every user) and an axis-aligned world box.
class Renderer : public Behaviour {
 public:
  std::shared_ptr<Material> material;  // the shared material; null draws with Material::Default()
  bool castShadows = true;
  bool receiveShadows = true;
  int sortingOrder = 0;  // among transparent renderers: higher draws later

  template <class V>
  void Visit(V& v) {
    v("material", material);
    v("castShadows", castShadows);
    v("receiveShadows", receiveShadows);
    v("sortingOrder", sortingOrder);
  }

  const std::shared_ptr<Material>& sharedMaterial() const { return material; }
  void SetSharedMaterial(std::shared_ptr<Material> m) { material = std::move(m); }
  // The list form of the shared material (one entry, or none).
  std::vector<std::shared_ptr<Material>> sharedMaterials() const;
  // A copy of the shared material owned by this renderer (made on first call and assigned), for changes
  // that must not reach other users.
  Material* InstanceMaterial();
  // The material drawn: the assigned one or the default.
  const Material& DrawMaterial() const { return material ? *material : *Material::Default(); }

  // World-space axis-aligned box around what this renderer draws (empty box at the node when nothing).
  virtual Bounds bounds() const = 0;
  // Drawn this frame: enabled, on an active node.
  bool isVisible() const { return isActiveAndEnabled(); }

 private:
  std::shared_ptr<Material> _instance;
};

}  // namespace engine
