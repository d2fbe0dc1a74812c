/*
 * Picks a frame from the game time on every update and puts its texture into the raw image that
 * Awake found or added.
 */
#include "core/managers/GifImage.h"

#include <cmath>

#include "engine/assets/TypeRegistry.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/render/Texture.h"
#include "engine/ui/RawImage.h"

ENGINE_REGISTER_COMPONENT(ru::tovrik::core::GifImage, "GifImage");

namespace ru::tovrik::core {

void GifImage::Awake() {
  _image = node()->GetComponent<engine::RawImage>();
  if (!_image) _image = node()->AddComponent<engine::RawImage>();
}

int GifImage::FrameIndexAt(double gameTime) const {
  if (Frames.empty()) return -1;
  long long step = (long long)std::floor(gameTime * FramesPerSecond);
  long long n = (long long)Frames.size();
  // The second modulo keeps the index in range for negative steps: with 10 frames, step 15 gives 5
  // and step -1 gives 9.
  return int(((step % n) + n) % n);
}

void GifImage::Update() {
  int index = FrameIndexAt(engine::Time::timeAsDouble());
  if (index < 0 || !_image) return;
  _image->texture = Frames[size_t(index)];
}

}  // namespace ru::tovrik::core
