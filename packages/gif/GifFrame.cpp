#include "packages/gif/GifFrame.h"

#include <algorithm>
#include <cmath>

namespace gif {

GifFrame ScaleFrame(const GifFrame& source, int width, int height) {
  GifFrame out;
  out.width = width;
  out.height = height;
  out.rgba.resize(size_t(width) * size_t(height) * 4);
  if (source.width == width && source.height == height) {
    out.rgba = source.rgba;
    return out;
  }
  float sx = float(source.width) / float(width);
  float sy = float(source.height) / float(height);
  for (int y = 0; y < height; ++y) {
    float fy = std::max(0.0f, (float(y) + 0.5f) * sy - 0.5f);
    int y0 = std::min(int(fy), source.height - 1);
    int y1 = std::min(y0 + 1, source.height - 1);
    float ty = fy - float(y0);
    for (int x = 0; x < width; ++x) {
      float fx = std::max(0.0f, (float(x) + 0.5f) * sx - 0.5f);
      int x0 = std::min(int(fx), source.width - 1);
      int x1 = std::min(x0 + 1, source.width - 1);
      float tx = fx - float(x0);
      for (int c = 0; c < 4; ++c) {
        auto at = [&](int px, int py) { return float(source.rgba[(size_t(py) * source.width + px) * 4 + c]); };
        float top = at(x0, y0) * (1 - tx) + at(x1, y0) * tx;
        float bottom = at(x0, y1) * (1 - tx) + at(x1, y1) * tx;
        out.rgba[(size_t(y) * width + x) * 4 + c] = uint8_t(std::lround(top * (1 - ty) + bottom * ty));
      }
    }
  }
  return out;
}

}  // namespace gif
