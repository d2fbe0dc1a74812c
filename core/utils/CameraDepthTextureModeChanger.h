#pragma once
#include "engine/core/Behaviour.h"
#include "engine/render/Camera.h"

namespace ru::tovrik::core::Utils {

// Sets the main camera's depth-texture mode flags when enabled.
class CameraDepthTextureModeChanger final : public engine::Behaviour {
 public:
  int DepthTextureMode = engine::DepthTextureDepth;

  template <class V>
  void Visit(V& v) {
    v("DepthTextureMode", DepthTextureMode);
  }
  void OnEnable() override;
};

}  // namespace ru::tovrik::core::Utils
