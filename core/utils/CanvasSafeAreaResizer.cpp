/*
 * Polls the safe area each frame and, when it differs from the last one seen, converts it from
 * pixels to anchor fractions.
 */
#include "core/utils/CanvasSafeAreaResizer.h"

#include "engine/assets/TypeRegistry.h"
#include "engine/render/Screen.h"
#include "engine/ui/RectTransform.h"

namespace ru::tovrik::core::Utils {

void CanvasSafeAreaResizer::Awake() {
  Panel = GetComponent<engine::RectTransform>();
  Refresh();
}

void CanvasSafeAreaResizer::Update() { Refresh(); }

void CanvasSafeAreaResizer::Refresh() {
  glm::vec4 safe = engine::Screen::safeArea();
  if (safe == LastSafeArea) return;
  LastSafeArea = safe;
  float w = float(engine::Screen::width()), h = float(engine::Screen::height());
  if (!Panel || w <= 0.0f || h <= 0.0f) return;
  // On a 1000 by 2000 screen, a safe area of (0, 100, 1000, 1800) gives anchors (0, 0.05) and (1,
  // 0.95).
  Panel->SetAnchors({safe.x / w, safe.y / h}, {(safe.x + safe.z) / w, (safe.y + safe.w) / h});
}

ENGINE_REGISTER_COMPONENT(CanvasSafeAreaResizer, "CanvasSafeAreaResizer");

}  // namespace ru::tovrik::core::Utils
