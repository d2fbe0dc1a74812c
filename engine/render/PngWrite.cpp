// WritePng (declared in Texture.h): a PNG written row by row through one deflate stream, so a screenshot
// costs two rows and the compressor's window on top of its pixels instead of whole-image copies; rows may
// come from a source that holds only a band of the picture at a time.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <vector>

#include <zlib.h>

#include "engine/render/Texture.h"

namespace engine {

namespace {

class PngStream {
 public:
  explicit PngStream(std::FILE* out) : _out(out) {}

  void Bytes(const void* data, size_t size) {
    if (_ok && std::fwrite(data, 1, size, _out) != size) _ok = false;
  }
  void Chunk(const char type[4], const uint8_t* data, size_t size) {
    uint8_t header[8];
    Put32(header, uint32_t(size));
    std::copy_n(type, 4, header + 4);
    Bytes(header, 8);
    if (size) Bytes(data, size);
    uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(type), 4);
    if (size) crc = crc32(crc, data, uInt(size));
    uint8_t tail[4];
    Put32(tail, uint32_t(crc));
    Bytes(tail, 4);
  }
  static void Put32(uint8_t* at, uint32_t v) {
    at[0] = uint8_t(v >> 24);
    at[1] = uint8_t(v >> 16);
    at[2] = uint8_t(v >> 8);
    at[3] = uint8_t(v);
  }
  bool ok() const { return _ok; }

 private:
  std::FILE* _out;
  bool _ok = true;
};

uint8_t Paeth(int a, int b, int c) {
  int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  return uint8_t(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// Row `row` filtered with `type` (0 none, 1 sub, 2 up, 3 average, 4 Paeth) against the row above it.
void Filter(int type, const uint8_t* row, const uint8_t* above, size_t size, uint8_t* out) {
  for (size_t i = 0; i < size; ++i) {
    int left = i >= 4 ? row[i - 4] : 0, up = above ? above[i] : 0, upLeft = above && i >= 4 ? above[i - 4] : 0;
    int predicted = type == 1 ? left : type == 2 ? up : type == 3 ? (left + up) / 2 : type == 4 ? Paeth(left, up, upLeft) : 0;
    out[i] = uint8_t(row[i] - predicted);
  }
}

// The filter whose output has the smallest sum of magnitudes (read as signed bytes): usually the one
// that compresses best.
int BestFilter(const uint8_t* row, const uint8_t* above, size_t size, std::vector<uint8_t>& scratch) {
  int best = 0;
  uint64_t bestCost = UINT64_MAX;
  for (int type = 0; type <= 4; ++type) {
    Filter(type, row, above, size, scratch.data());
    uint64_t cost = 0;
    for (size_t i = 0; i < size; ++i) cost += uint64_t(std::abs(int(int8_t(scratch[i]))));
    if (cost < bestCost) {
      bestCost = cost;
      best = type;
    }
  }
  return best;
}

bool Encode(std::FILE* file, int width, int height, const PngRows& rowAt) {
  PngStream png(file);
  static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  png.Bytes(signature, 8);
  uint8_t header[13] = {};
  PngStream::Put32(header, uint32_t(width));
  PngStream::Put32(header + 4, uint32_t(height));
  header[8] = 8;  // bits per channel
  header[9] = 6;  // RGBA
  png.Chunk("IHDR", header, sizeof header);

  z_stream z{};
  if (deflateInit(&z, 6) != Z_OK) return false;
  std::vector<uint8_t> out(64 * 1024);
  // Runs deflate once and writes what it produced as one image-data chunk.
  auto deflateStep = [&](int flush) {
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    int result = deflate(&z, flush);
    if (size_t produced = out.size() - z.avail_out) png.Chunk("IDAT", out.data(), produced);
    return result;
  };
  const size_t rowSize = size_t(width) * 4;
  // The row above is kept here: a banded source may have dropped it by the time the next row is asked for.
  std::vector<uint8_t> filtered(rowSize + 1), scratch(rowSize), aboveCopy(rowSize);
  bool ok = true;
  const uint8_t* above = nullptr;
  for (int y = 0; y < height && ok && png.ok(); ++y) {
    const uint8_t* row = rowAt(y);
    if (!row) {
      ok = false;
      break;
    }
    int type = BestFilter(row, above, rowSize, scratch);
    filtered[0] = uint8_t(type);
    Filter(type, row, above, rowSize, filtered.data() + 1);
    z.next_in = filtered.data();
    z.avail_in = uInt(filtered.size());
    while (z.avail_in > 0 && ok) ok = deflateStep(Z_NO_FLUSH) == Z_OK;
    std::copy_n(row, rowSize, aboveCopy.data());
    above = aboveCopy.data();
  }
  for (int result = Z_OK; ok && png.ok() && result != Z_STREAM_END;) {
    result = deflateStep(Z_FINISH);
    ok = result == Z_OK || result == Z_STREAM_END;
  }
  deflateEnd(&z);
  png.Chunk("IEND", nullptr, 0);
  return ok && png.ok();
}

}  // namespace

bool WritePng(const std::string& file, int width, int height, const std::vector<uint8_t>& rgbaBottomUp) {
  if (width <= 0 || height <= 0 || rgbaBottomUp.size() < size_t(width) * height * 4) return false;
  const size_t rowSize = size_t(width) * 4;
  return WritePng(file, width, height,
                  [&](int y) { return rgbaBottomUp.data() + size_t(height - 1 - y) * rowSize; });
}

bool WritePng(const std::string& file, int width, int height, const PngRows& rowAt) {
  if (width <= 0 || height <= 0) return false;
  std::FILE* out = std::fopen(file.c_str(), "wb");
  if (!out) return false;
  bool ok = Encode(out, width, height, rowAt);
  ok = std::fclose(out) == 0 && ok;
  if (!ok) {
    std::error_code ec;
    std::filesystem::remove(file, ec);  // no half-written picture left behind
  }
  return ok;
}

}  // namespace engine
