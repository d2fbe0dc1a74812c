#pragma once
#include <cstdint>
#include <vector>

namespace engine {

// The smaller levels of an RGBA8 image, made on the CPU: each level halves the one above it (sizes
// rounded down, at least 1) and averages the 2 x 2 texels it covers (a side one texel long repeats its
// texel), as a GPU's box-filtered mipmap generation does. A software rasteriser compiles a blit program
// for that and draws each level: for a small UI picture that cost most of the first frame.
class MipChain {
 public:
  struct Level {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
  };

  // The level below `rgba` (width x height texels, 4 bytes each); empty when the image is 1 x 1.
  static Level Halve(const uint8_t* rgba, int width, int height);
};

}  // namespace engine
