#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/assets/Asset.h"

namespace engine {

enum class FilterMode { Point, Bilinear };
enum class TextureWrapMode { Clamp, Repeat };

// An RGBA8 image (rows bottom to top, the GL order). Loaded from PNG through stb_image, or made in code.
// The GL backend uploads it on first use and again whenever `version` changes.
//
// A decoded picture keeps its file's bytes, a small fraction of its pixels, and decodes the pixels only
// while something reads them: ReleasePixels() lets them go (the GL backend calls it once the GPU holds a
// copy), and the next pixels() decodes them again. Pixels written in code (mutablePixels, SetPixel,
// SetPixels) are kept from then on. Reading and releasing are for one thread at a time.
class Texture : public Asset {
 public:
  Texture() = default;
  Texture(int width, int height, glm::u8vec4 fill = {255, 255, 255, 255});

  // Decodes a PNG (or any format stb_image reads); null with `error` set on failure.
  static std::shared_ptr<Texture> FromFile(const std::string& file, std::string& error);
  static std::shared_ptr<Texture> FromMemory(const uint8_t* data, size_t size, std::string& error);
  // A shared 1×1 white texture (untextured draws).
  static std::shared_ptr<const Texture> White();

  int width() const { return _width; }
  int height() const { return _height; }
  const std::vector<uint8_t>& pixels() const;
  // Writable pixels; call Apply() after changing them.
  std::vector<uint8_t>& mutablePixels();
  glm::u8vec4 GetPixel(int x, int y) const;
  void SetPixel(int x, int y, glm::u8vec4 color);
  // Replaces the whole image (RGBA8, rows bottom to top).
  void SetPixels(int width, int height, std::vector<uint8_t> rgba);
  // Marks the pixels changed so that the GPU copy is refreshed.
  void Apply() { ++_version; }
  uint64_t version() const { return _version; }
  // Lets the decoded pixels go when they can be decoded again from the file's bytes; otherwise nothing.
  void ReleasePixels() const;
  // Whether the decoded pixels are in memory now (false between ReleasePixels and the next read).
  bool pixelsHeld() const { return _pixels.capacity() > 0 || _width * _height == 0; }

  FilterMode filterMode = FilterMode::Bilinear;
  TextureWrapMode wrapMode = TextureWrapMode::Clamp;

 protected:
  int _width = 0, _height = 0;
  mutable std::vector<uint8_t> _pixels;
  std::vector<uint8_t> _encoded;  // the file's bytes, while the pixels are still what they decode to
  uint64_t _version = 1;

  template <class T>
  friend std::shared_ptr<T> DecodeTexture(const uint8_t* data, size_t size, std::string& error);
};

// A picture for the UI: a texture with the part of it to show (pixels, origin bottom-left) and a pivot.
// A PNG loads as a Sprite covering the whole image, so Load<Texture> and Load<Sprite> both work on it.
class Sprite final : public Texture {
 public:
  Sprite() = default;
  glm::vec4 rect{0.0f};           // x, y, width, height in pixels
  glm::vec2 pivot{0.5f, 0.5f};    // normalized inside rect
  glm::vec4 border{0.0f};         // left, bottom, right, top in pixels (nine-slice, optional)
  // rect in 0..1 texture coordinates (the UiQuad uvRect).
  glm::vec4 uvRect() const;
  static std::shared_ptr<Sprite> FromFile(const std::string& file, std::string& error);
};

// Writes RGBA8 pixels (rows bottom to top) as a PNG; false when the file cannot be written.
bool WritePng(const std::string& file, int width, int height, const std::vector<uint8_t>& rgbaBottomUp);
// The same from a source asked for each row once, top row (0) first, each row valid until the next call;
// a null row fails the write (no file is left).
using PngRows = std::function<const uint8_t*(int topDownRow)>;
bool WritePng(const std::string& file, int width, int height, const PngRows& rowAt);

}  // namespace engine
