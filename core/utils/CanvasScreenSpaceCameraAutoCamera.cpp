/*
 * Assigns the canvas whichever camera is main at the moment of enabling; a later change of main
 * camera is not followed until the next enable.
 */
#include "core/utils/CanvasScreenSpaceCameraAutoCamera.h"

#include "engine/assets/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"

namespace ru::tovrik::core::Utils {

void CanvasScreenSpaceCameraAutoCamera::OnEnable() {
  if (auto* canvas = GetComponent<engine::Canvas>()) canvas->worldCamera = engine::Camera::main();
}

ENGINE_REGISTER_COMPONENT(CanvasScreenSpaceCameraAutoCamera, "CanvasScreenSpaceCameraAutoCamera");

}  // namespace ru::tovrik::core::Utils
