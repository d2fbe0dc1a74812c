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

// A frame kept compressed until it is encoded: the picture's colours (no alpha, which a GIF frame does
// not use) as rows of differences to the pixel on the left, deflated. Replays are mostly flat colour and
// soft gradients, so seconds of buffered play cost a small fraction of the raw pixels.
class PackedFrame {
 public:
  // Packs a valid frame; null when zlib cannot (out of memory).
  static std::shared_ptr<const PackedFrame> Pack(const GifFrame& frame);
  // The frame again (alpha 255); an empty (invalid) frame if the packed bytes are damaged.
  GifFrame Unpack() const;
  int width() const { return _width; }
  int height() const { return _height; }
  size_t packedBytes() const { return _bytes.size(); }

 private:
  int _width = 0, _height = 0;
  std::vector<uint8_t> _bytes;
};

using PackedFramePtr = std::shared_ptr<const PackedFrame>;

// Scales a frame to width x height (bilinear); the source must be valid.
GifFrame ScaleFrame(const GifFrame& source, int width, int height);

}  // namespace gif
