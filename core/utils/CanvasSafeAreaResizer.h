#pragma once
#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"

namespace engine {
class RectTransform;
}

namespace ru::tovrik::core::Utils {

// Fits its panel into the screen's safe area (the part free of cut-outs): the anchors follow the safe
// area whenever it changes; nothing is done while it stays the same.
class CanvasSafeAreaResizer final : public engine::Behaviour {
 public:
  template <class V>
  void Visit(V& v) {}

  void Awake() override;
  void Update() override;
  // Reads the safe area and re-anchors the panel when it changed.
  void Refresh();

  engine::RectTransform* Panel = nullptr;
  glm::vec4 LastSafeArea{0.0f};  // x, y, width, height in pixels
};

}  // namespace ru::tovrik::core::Utils
