#pragma once
#include <cstdint>
#include <memory>
#include <vector>

namespace gif {

// One captured frame: RGBA, 8 bits per channel, rows from top to bottom.
struct GifFrame {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
  bool Valid() const { return width > 0 && height > 0 && rgba.size() == size_t(width) * size_t(height) * 4; }
};

using GifFramePtr = std::shared_ptr<const GifFrame>;

// Scales a frame to width x height (bilinear); the source must be valid.
GifFrame ScaleFrame(const GifFrame& source, int width, int height);

}  // namespace gif
