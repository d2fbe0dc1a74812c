/*
 * Resamples RGBA frames and converts them to and from the compact form in which they are buffered.
 * Pack drops alpha, turns each row into byte differences and deflates the result; Unpack inflates
 * it and sums the differences up again. The two mirror each other, so channel order, the restart
 * at each row and the wrapping arithmetic must change together. The deflated stream carries no
 * dimensions, so the packed frame stores them beside it.
 */
#include "packages/gif/GifFrame.h"

#include <algorithm>
#include <cmath>

#include <zlib.h>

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
    // Samples are taken at pixel centres: shrinking 4 rows to 2 gives sy = 2, so y = 0 maps to
    // 0.5, an even mix of rows 0 and 1. Enlarging 2 rows to 4 maps y = 0 to -0.25, which is
    // clamped to 0.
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

std::shared_ptr<const PackedFrame> PackedFrame::Pack(const GifFrame& frame) {
  auto packed = std::make_shared<PackedFrame>();
  packed->_width = frame.width;
  packed->_height = frame.height;
  const size_t pixels = size_t(frame.width) * size_t(frame.height);
  std::vector<uint8_t> rgb(pixels * 3);
  // Differences to the left neighbour turn flat areas and gradients into runs the deflater packs tightly.
  for (int y = 0; y < frame.height; ++y) {
    const uint8_t* in = frame.rgba.data() + size_t(y) * frame.width * 4;
    uint8_t* out = rgb.data() + size_t(y) * frame.width * 3;
    uint8_t left[3] = {0, 0, 0};
    for (int x = 0; x < frame.width; ++x, in += 4, out += 3)
      for (int c = 0; c < 3; ++c) {
        // The difference wraps modulo 256: 250 followed by 4 stores 10, and Unpack's 250 + 10
        // wraps back to 4.
        out[c] = uint8_t(in[c] - left[c]);
        left[c] = in[c];
      }
  }
  // The worst-case size for this input, so compress2 cannot run out of room; it then sets size to
  // the length really used.
  uLongf size = compressBound(uLong(rgb.size()));
  packed->_bytes.resize(size);
  if (compress2(packed->_bytes.data(), &size, rgb.data(), uLong(rgb.size()), Z_BEST_SPEED) != Z_OK) return nullptr;
  packed->_bytes.resize(size);
  packed->_bytes.shrink_to_fit();
  return packed;
}

GifFrame PackedFrame::Unpack() const {
  GifFrame frame;
  const size_t pixels = size_t(_width) * size_t(_height);
  std::vector<uint8_t> rgb(pixels * 3);
  uLongf size = uLongf(rgb.size());
  // size goes in as the capacity and comes back as the bytes written, so a stream that inflates to
  // too few bytes is rejected as well.
  if (_bytes.empty() || uncompress(rgb.data(), &size, _bytes.data(), uLong(_bytes.size())) != Z_OK || size != rgb.size())
    return frame;
  frame.width = _width;
  frame.height = _height;
  frame.rgba.resize(pixels * 4);
  for (int y = 0; y < _height; ++y) {
    const uint8_t* in = rgb.data() + size_t(y) * _width * 3;
    uint8_t* out = frame.rgba.data() + size_t(y) * _width * 4;
    uint8_t left[3] = {0, 0, 0};
    for (int x = 0; x < _width; ++x, in += 3, out += 4) {
      for (int c = 0; c < 3; ++c) out[c] = left[c] = uint8_t(left[c] + in[c]);
      out[3] = 255;
    }
  }
  return frame;
}

}  // namespace gif
