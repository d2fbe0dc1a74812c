/*
 * Copies the camera image through the effect's material after handing it the three current field
 * values, so a field changed at run time shows in the next image.
 */
#include "core/utils/BrightnessEffect.h"

#include "engine/assets/TypeRegistry.h"
#include "engine/render/Material.h"

namespace ru::tovrik::core::Utils {

void BrightnessEffect::OnRenderImage(engine::RenderTexture* source, engine::RenderTexture* destination) {
  engine::Material* m = material();
  m->SetFloat("_Brightness", Brightness);
  m->SetFloat("_Contrast", Contrast);
  m->SetFloat("_Saturation", Saturation);
  engine::Graphics::Blit(source, destination, m);
}

ENGINE_REGISTER_COMPONENT(BrightnessEffect, "BrightnessEffect");

}  // namespace ru::tovrik::core::Utils
