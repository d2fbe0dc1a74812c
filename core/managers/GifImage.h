#pragma once
#include <memory>
#include <vector>

#include "engine/core/Behaviour.h"

namespace engine {
class RawImage;
class Texture;
}  // namespace engine

namespace ru::tovrik::core {

// Plays an array of frames as an animation in the raw image on its node (added when missing), on the
// scaled game clock: frame (whole part of game time x FramesPerSecond) modulo the frame count.
class GifImage final : public engine::Behaviour {
 public:
  std::vector<std::shared_ptr<engine::Texture>> Frames;
  int FramesPerSecond = 30;

  // Index of the frame shown at a game time (-1 without frames).
  int FrameIndexAt(double gameTime) const;

  void Awake() override;
  void Update() override;

  template <class V>
  void Visit(V& v) {
    v("Frames", Frames);
    v("FramesPerSecond", FramesPerSecond);
  }

 private:
  engine::RawImage* _image = nullptr;
};

}  // namespace ru::tovrik::core
