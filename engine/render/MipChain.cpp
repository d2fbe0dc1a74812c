/*
 * Shrinks an RGBA8 image by one mip level; feeding each result back in yields the whole chain,
 * until a 1 x 1 input returns an empty level.
 */
#include "engine/render/MipChain.h"

#include <algorithm>

namespace engine {

MipChain::Level MipChain::Halve(const uint8_t* rgba, int width, int height) {
  Level level;
  if (width <= 1 && height <= 1) return level;
  level.width = std::max(1, width / 2);
  level.height = std::max(1, height / 2);
  level.rgba.resize(size_t(level.width) * level.height * 4);
  for (int y = 0; y < level.height; ++y) {
    // A height of 5 gives 2 rows, which read source rows 0 to 3; row 4 is not used.
    int y0 = std::min(2 * y, height - 1), y1 = std::min(2 * y + 1, height - 1);
    for (int x = 0; x < level.width; ++x) {
      int x0 = std::min(2 * x, width - 1), x1 = std::min(2 * x + 1, width - 1);
      // A 1-texel-wide source edge reads the same texel twice: the average stays that texel.
      const uint8_t* a = rgba + (size_t(y0) * width + x0) * 4;
      const uint8_t* b = rgba + (size_t(y0) * width + x1) * 4;
      const uint8_t* c = rgba + (size_t(y1) * width + x0) * 4;
      const uint8_t* d = rgba + (size_t(y1) * width + x1) * 4;
      uint8_t* out = &level.rgba[(size_t(y) * level.width + x) * 4];
      // Adding 2 rounds to nearest: 0, 0, 1, 1 gives 1 instead of 0.
      for (int k = 0; k < 4; ++k) out[k] = uint8_t((unsigned(a[k]) + b[k] + c[k] + d[k] + 2) / 4);
    }
  }
  return level;
}

}  // namespace engine
