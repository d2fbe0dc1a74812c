#pragma once
#include "engine/core/Behaviour.h"

namespace engine {

// Lets the canvas on the same node receive taps. Without it, or while it is disabled, the canvas is deaf:
// its elements neither take nor block taps, which then reach the canvases below or the 3D scene.
class GraphicRaycaster final : public Behaviour {
 public:
  template <class V>
  void Visit(V& v) {}
};

}  // namespace engine
