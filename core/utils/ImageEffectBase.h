#pragma once
#include <memory>

#include "engine/core/Behaviour.h"
#include "engine/render/ImageEffect.h"

namespace engine {
class Material;
class Shader;
}

namespace ru::tovrik::core::Utils {

// Base of the camera's image effects: switches itself off before its first frame when the device runs no
// image effects, when `shader` is missing or when the shader is not supported. Its material is made from
// `shader` on first use (it belongs to no scene and is never saved) and dropped when the effect is
// disabled.
class ImageEffectBase : public engine::Behaviour, public engine::ImageEffect {
 public:
  std::shared_ptr<engine::Shader> shader;

  template <class V>
  void Visit(V& v) {
    v("shader", shader);
  }

  void Start() override;
  void OnDisable() override;
  bool ImageEffectActive() const override { return isActiveAndEnabled(); }
  // Plain copy; effects override it.
  void OnRenderImage(engine::RenderTexture* source, engine::RenderTexture* destination) override;

  // The effect's material, made on first use.
  engine::Material* material();
  bool hasMaterial() const { return static_cast<bool>(m_Material); }

 private:
  std::shared_ptr<engine::Material> m_Material;
};

}  // namespace ru::tovrik::core::Utils
