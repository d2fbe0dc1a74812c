#include "core/utils/MouseCursor.h"

#include "engine/assets/TypeRegistry.h"
#include "engine/input/Input.h"
#include "engine/render/Texture.h"

namespace ru::tovrik::core::Utils {

void MouseCursor::Apply(bool clicked) {
  // The platform cursor is rebuilt on every change; skip steps that would set the same picture.
  if (_shown == int(clicked)) return;
  _shown = int(clicked);
  if (clicked) engine::Cursor::SetCursor(CursorClickedSprite, CursorClickerCenter, CursorMode);
  else engine::Cursor::SetCursor(CursorSprite, CursorCenter, CursorMode);
}

void MouseCursor::Start() { Apply(false); }

void MouseCursor::FixedUpdate() { Apply(engine::Input::Current().GetMouseButton(0)); }

void MouseCursor::OnDisable() {
  _shown = -1;
  engine::Cursor::SetCursor(nullptr, glm::vec2(0.0f), CursorMode);
}

ENGINE_REGISTER_COMPONENT(MouseCursor, "MouseCursor");

}  // namespace ru::tovrik::core::Utils
