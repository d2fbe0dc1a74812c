#pragma once
#include "engine/core/Behaviour.h"

namespace ru::tovrik::core::Utils {

// Gives the canvas on its object the scene's main camera as its rendering camera when enabled.
class CanvasScreenSpaceCameraAutoCamera final : public engine::Behaviour {
 public:
  template <class V>
  void Visit(V& v) {}
  void OnEnable() override;
};

}  // namespace ru::tovrik::core::Utils
