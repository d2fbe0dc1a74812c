/*
 * Assigns the field's flags to the main camera on enable, replacing its previous mode; without a
 * main camera nothing happens.
 */
#include "core/utils/CameraDepthTextureModeChanger.h"

#include "engine/assets/TypeRegistry.h"

namespace ru::tovrik::core::Utils {

void CameraDepthTextureModeChanger::OnEnable() {
  if (auto* camera = engine::Camera::main()) camera->depthTextureMode = DepthTextureMode;
}

ENGINE_REGISTER_COMPONENT(CameraDepthTextureModeChanger, "CameraDepthTextureModeChanger");

}  // namespace ru::tovrik::core::Utils
