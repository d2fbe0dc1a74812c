#pragma once
#include <vector>

#include "engine/assets/TypeRegistry.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class Node;
class Renderer;
class Rigidbody;
}  // namespace engine

namespace ru::tovrik::game {

// A soft round shadow on the ground under a figure, so its height over a platform reads at a glance.
// Sits on a child node of the figure with a flat renderer (no collider): every frame it follows the
// figure's body (the mean of its active ragdoll parts, collected on the first frame and again when one is destroyed, so a thrown or fallen figure keeps its shadow), looks
// straight down on GroundLayers and lies just above what it finds, shrinking and fading with height. It
// hides when there is nothing below within MaxDistance. Only reads the physics scene, and only on drawn frames (a GPU
// renderer): without a picture nothing shows the shadow, so headless runs skip its ray.
class BlobShadow : public engine::Behaviour {
 public:
  int GroundLayers = 0;       // mask of what takes a shadow
  float Size = 0.9f;          // diameter on the ground right under the body
  float MaxDistance = 6.0f;   // no shadow farther down than this
  float Lift = 0.02f;         // above the surface, against z-fighting

  template <class V>
  void Visit(V& v) {
    v("GroundLayers", GroundLayers);
    v("Size", Size);
    v("MaxDistance", MaxDistance);
    v("Lift", Lift);
  }

  void Start() override;
  void LateUpdate() override;

 private:
  engine::Ref<engine::Node> _figure;
  engine::Ref<engine::Renderer> _renderer;
  std::vector<engine::Ref<engine::Rigidbody>> _parts;  // the figure's ragdoll parts, collected once
};

}  // namespace ru::tovrik::game
