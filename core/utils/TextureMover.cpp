/*
 * Advances a texture offset by the time elapsed since the previous Update, starting from the
 * offset the material already has.
 */
#include "core/utils/TextureMover.h"

#include "engine/assets/TypeRegistry.h"
#include "engine/core/Time.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"

namespace ru::tovrik::core::Utils {

void TextureMover::Awake() {
  if (auto* renderer = GetComponent<engine::Renderer>()) _material = renderer->sharedMaterial();
  _lastTime = engine::Time::timeAsDouble();
  if (_material) _offset = _material->GetTextureOffset("_MainTex");
}

void TextureMover::Update() {
  double now = engine::Time::timeAsDouble();
  _offset += float(now - _lastTime) * glm::vec2(OffsetXSpeed, OffsetYSpeed);
  _lastTime = now;
  // Restarts at 0 without carrying the excess: 1.03 becomes 0, not 0.03, so a long frame can cause
  // a small jump.
  for (int i = 0; i < 2; ++i)
    if (_offset[i] <= -1.0f || _offset[i] >= 1.0f) _offset[i] = 0.0f;
  if (_material) _material->SetTextureOffset("_MainTex", _offset);
}

ENGINE_REGISTER_COMPONENT(TextureMover, "TextureMover");

}  // namespace ru::tovrik::core::Utils
