#pragma once
#include <memory>

namespace engine {

class Material;

// An image on the GPU that image effects read from and write to (the camera's picture between passes).
class RenderTexture {
 public:
  virtual ~RenderTexture() = default;
  virtual int width() const = 0;
  virtual int height() const = 0;
};

// A post-processing step of a camera: a component on the camera's node that implements it gets the
// camera's picture each frame (in component order) and must fill `destination`, usually through
// Graphics::Blit. Only called when the device supports image effects (the GL backend).
class ImageEffect {
 public:
  virtual ~ImageEffect() = default;
  // True while the effect should run (an enabled behaviour on an active node).
  virtual bool ImageEffectActive() const = 0;
  virtual void OnRenderImage(RenderTexture* source, RenderTexture* destination) = 0;
};

class Graphics {
 public:
  // Copies source to destination through the material's shader (a plain copy when material is null).
  // Valid only inside ImageEffect::OnRenderImage.
  static void Blit(RenderTexture* source, RenderTexture* destination, const Material* material = nullptr);
};

class SystemInfo {
 public:
  // True when the running renderer can run image effects (false headless).
  static bool supportsImageEffects();
};

}  // namespace engine
