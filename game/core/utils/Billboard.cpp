/*
 * Looks at a point one camera-forward away from the object, using the camera's up, so roll is
 * copied too; without a camera the rotation is left alone.
 */
#include "game/core/utils/Billboard.h"

#include "engine/core/Node.h"
#include "engine/render/Camera.h"

namespace ru::tovrik::game {

void Billboard::Awake() { _camera = engine::Camera::main(); }

void Billboard::LateUpdate() {
  if (!_camera) return;
  engine::Node* cam = _camera->node();
  node()->LookAt(node()->position() + cam->forward(), cam->up());
}

}  // namespace ru::tovrik::game

ENGINE_REGISTER_COMPONENT(ru::tovrik::game::Billboard, "Billboard");
