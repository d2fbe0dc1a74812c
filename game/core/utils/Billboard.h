#pragma once
#include "engine/assets/TypeRegistry.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class Camera;
}

namespace ru::tovrik::game {

// Turns its object every frame (after all updates) to face the same way as the main camera.
class Billboard : public engine::Behaviour {
 public:
  template <class V>
  void Visit(V& v) {}
  void Awake() override;
  void LateUpdate() override;

 private:
  engine::Ref<engine::Camera> _camera;
};

}  // namespace ru::tovrik::game
