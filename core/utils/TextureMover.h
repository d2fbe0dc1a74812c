#pragma once
#include <memory>

#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"

namespace engine {
class Material;
}

namespace ru::tovrik::core::Utils {

// Scrolls the main texture of its renderer's shared material (every object using the material scrolls)
// by OffsetXSpeed/OffsetYSpeed per second of game time; a coordinate that reaches -1 or 1 restarts at 0.
class TextureMover final : public engine::Behaviour {
 public:
  float OffsetXSpeed = 1.0f;
  float OffsetYSpeed = 1.0f;

  template <class V>
  void Visit(V& v) {
    v("OffsetXSpeed", OffsetXSpeed);
    v("OffsetYSpeed", OffsetYSpeed);
  }

  void Awake() override;
  void Update() override;
  glm::vec2 offset() const { return _offset; }

 private:
  std::shared_ptr<engine::Material> _material;
  double _lastTime = 0.0;
  glm::vec2 _offset{0.0f};
};

}  // namespace ru::tovrik::core::Utils
