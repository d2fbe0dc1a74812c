/*
 * Draws the source image to the destination through a material built on demand; OnDisable drops
 * it, so the next use builds one from the shader set by then.
 */
#include "core/utils/ImageEffectBase.h"

#include "engine/assets/TypeRegistry.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"

namespace ru::tovrik::core::Utils {

void ImageEffectBase::Start() {
  if (!engine::SystemInfo::supportsImageEffects() || !shader || !shader->isSupported()) SetEnabled(false);
}

void ImageEffectBase::OnDisable() { m_Material.reset(); }

// The component keeps ownership, so don't hold the pointer past OnDisable.
engine::Material* ImageEffectBase::material() {
  if (!m_Material) {
    m_Material = std::make_shared<engine::Material>();
    m_Material->customShader = shader;
  }
  return m_Material.get();
}

void ImageEffectBase::OnRenderImage(engine::RenderTexture* source, engine::RenderTexture* destination) {
  engine::Graphics::Blit(source, destination, material());
}

}  // namespace ru::tovrik::core::Utils
