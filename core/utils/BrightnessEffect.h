#pragma once
#include "core/utils/ImageEffectBase.h"

namespace ru::tovrik::core::Utils {

// Brightness, contrast and saturation of the camera image (1 = unchanged), through its shader
// ("Shaders/BrightnessEffect": "_Brightness", "_Contrast", "_Saturation").
class BrightnessEffect final : public ImageEffectBase {
 public:
  float Brightness = 1.0f;
  float Contrast = 1.0f;
  float Saturation = 1.0f;

  template <class V>
  void Visit(V& v) {
    ImageEffectBase::Visit(v);
    v("Brightness", Brightness);
    v("Contrast", Contrast);
    v("Saturation", Saturation);
  }

  void OnRenderImage(engine::RenderTexture* source, engine::RenderTexture* destination) override;
};

}  // namespace ru::tovrik::core::Utils
