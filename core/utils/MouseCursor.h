#pragma once
#include <memory>

#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"
#include "engine/render/Screen.h"

namespace engine {
class Sprite;
}

namespace ru::tovrik::core::Utils {

// A custom mouse cursor: one picture normally, another while the primary button is held; the system
// cursor comes back when disabled.
class MouseCursor final : public engine::Behaviour {
 public:
  std::shared_ptr<engine::Sprite> CursorSprite;
  glm::vec2 CursorCenter{0.0f};
  std::shared_ptr<engine::Sprite> CursorClickedSprite;
  glm::vec2 CursorClickerCenter{0.0f};
  engine::CursorMode CursorMode = engine::CursorMode::Auto;

  template <class V>
  void Visit(V& v) {
    v("CursorSprite", CursorSprite);
    v("CursorCenter", CursorCenter);
    v("CursorClickedSprite", CursorClickedSprite);
    v("CursorClickerCenter", CursorClickerCenter);
    v("CursorMode", CursorMode);
  }

  void Start() override;
  void FixedUpdate() override;
  void OnDisable() override;

 private:
  void Apply(bool clicked);
  int _shown = -1;  // -1 none yet, 0 normal, 1 clicked
};

}  // namespace ru::tovrik::core::Utils
