/*
 * Turns image bytes into RGBA8 pixels and keeps a decoded picture in one of two forms: raw pixels,
 * or the file's bytes from which they can be decoded again. Loading checks the header, decodes
 * once and, if the file is smaller than its pixels, drops the pixels again. Reads then go through
 * pixels(), which restores them on demand, while writes drop the file's bytes so that an edit
 * cannot be replaced by the old picture.
 */
#include "engine/render/Texture.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include <stb_image.h>

#include "engine/assets/Resources.h"
#include "engine/core/Log.h"

namespace engine {

Texture::Texture(int width, int height, glm::u8vec4 fill) : _width(width), _height(height) {
  // Widening to size_t first keeps the product out of int range limits: 40000 × 40000 × 4 is 6.4
  // billion bytes.
  _pixels.resize(size_t(width) * height * 4);
  for (size_t i = 0; i < _pixels.size(); i += 4) std::memcpy(&_pixels[i], &fill, 4);
}

namespace {
// RGBA8 rows bottom to top; empty with `error` set when the bytes do not decode.
std::vector<uint8_t> DecodePixels(const uint8_t* data, size_t size, int& w, int& h, std::string& error) {
  int channels = 0;
  // stb_image delivers the top row first by default. The flag belongs to the calling thread, so it
  // is set before every decode, whichever thread asks.
  stbi_set_flip_vertically_on_load_thread(1);
  // The final 4 forces RGBA output whatever the file stores; `channels` only receives the file's
  // own count.
  unsigned char* pixels = stbi_load_from_memory(data, int(size), &w, &h, &channels, 4);
  if (!pixels) {
    error = std::string("cannot decode image: ") + (stbi_failure_reason() ? stbi_failure_reason() : "unknown");
    return {};
  }
  std::vector<uint8_t> rgba(pixels, pixels + size_t(w) * h * 4);
  stbi_image_free(pixels);
  return rgba;
}
}  // namespace

// Decoded once here, so that a file that does not decode fails to load; the pixels are then let go
// until something reads them.
template <class T>
std::shared_ptr<T> DecodeTexture(const uint8_t* data, size_t size, std::string& error) {
  int w = 0, h = 0;
  std::vector<uint8_t> rgba = DecodePixels(data, size, w, h, error);
  if (rgba.empty()) return nullptr;
  auto texture = std::make_shared<T>();
  // Must come before the bytes are stored, because SetPixels clears _encoded.
  texture->SetPixels(w, h, std::move(rgba));
  // A tiny picture stays decoded: 2×2 pixels take 16 bytes, less than any PNG file.
  if (size < texture->_pixels.size()) {
    texture->_encoded.assign(data, data + size);
    texture->ReleasePixels();
  }
  return texture;
}

namespace {

std::vector<uint8_t> ReadFile(const std::string& file, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = "cannot open " + file;
    return {};
  }
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

std::shared_ptr<Texture> Texture::FromMemory(const uint8_t* data, size_t size, std::string& error) {
  int w = 0, h = 0, c = 0;
  if (!stbi_info_from_memory(data, int(size), &w, &h, &c)) {
    error = "not an image";
    return nullptr;
  }
  return DecodeTexture<Texture>(data, size, error);
}

std::shared_ptr<Texture> Texture::FromFile(const std::string& file, std::string& error) {
  auto bytes = ReadFile(file, error);
  if (bytes.empty()) {
    // ReadFile sets no error for a file that opens but holds nothing.
    if (error.empty()) error = "empty file " + file;
    return nullptr;
  }
  auto texture = FromMemory(bytes.data(), bytes.size(), error);
  if (!texture) error = file + ": " + error;
  return texture;
}

std::shared_ptr<Sprite> Sprite::FromFile(const std::string& file, std::string& error) {
  auto bytes = ReadFile(file, error);
  int w = 0, h = 0, c = 0;
  if (bytes.empty() || !stbi_info_from_memory(bytes.data(), int(bytes.size()), &w, &h, &c)) {
    error = file + ": " + (error.empty() ? "not an image" : error);
    return nullptr;
  }
  auto sprite = DecodeTexture<Sprite>(bytes.data(), bytes.size(), error);
  if (!sprite) {
    error = file + ": " + error;
    return nullptr;
  }
  sprite->rect = {0.0f, 0.0f, float(w), float(h)};
  return sprite;
}

std::shared_ptr<const Texture> Texture::White() {
  static auto white = std::make_shared<const Texture>(1, 1);
  return white;
}

// Negative sizes become 0, and the buffer is cut or zero-filled to exactly width × height × 4
// bytes, which the indexing elsewhere relies on.
void Texture::SetPixels(int width, int height, std::vector<uint8_t> rgba) {
  _width = std::max(0, width);
  _height = std::max(0, height);
  rgba.resize(size_t(_width) * _height * 4);
  _pixels = std::move(rgba);
  _encoded = std::vector<uint8_t>();
  ++_version;
}

const std::vector<uint8_t>& Texture::pixels() const {
  // Empty pixels beside stored bytes mean they were released. Restoring them leaves _version
  // alone, since the picture is the same.
  if (_pixels.empty() && !_encoded.empty()) {
    int w = 0, h = 0;
    std::string error;
    _pixels = DecodePixels(_encoded.data(), _encoded.size(), w, h, error);
    // These bytes decoded at load; should they no longer, the picture reads as transparent at its size.
    if (w != _width || h != _height) {
      Log::Warning("Texture " + path + ": " + (error.empty() ? "decodes to another size" : error));
      _pixels.assign(size_t(_width) * _height * 4, 0);
    }
  }
  return _pixels;
}

std::vector<uint8_t>& Texture::mutablePixels() {
  // Decode before dropping the bytes, or a released picture would be lost. From here on
  // ReleasePixels does nothing.
  pixels();
  _encoded = std::vector<uint8_t>();
  return _pixels;
}

// A reference obtained from pixels() sees an empty vector once this has released them.
void Texture::ReleasePixels() const {
  if (!_encoded.empty()) _pixels = std::vector<uint8_t>();  // gives the memory back (clear() would not)
}

glm::u8vec4 Texture::GetPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= _width || y >= _height) return {0, 0, 0, 0};
  // With width 4, pixel (1, 2) starts at byte (2 × 4 + 1) × 4 = 36.
  const uint8_t* p = &pixels()[(size_t(y) * _width + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}

// Leaves _version as it is, so a batch of writes needs one Apply() at its end.
void Texture::SetPixel(int x, int y, glm::u8vec4 color) {
  if (x < 0 || y < 0 || x >= _width || y >= _height) return;
  std::memcpy(&mutablePixels()[(size_t(y) * _width + x) * 4], &color, 4);
}

glm::vec4 Sprite::uvRect() const {
  if (_width <= 0 || _height <= 0) return {0, 0, 1, 1};
  // In a 100×50 texture, rect {25, 10, 50, 20} gives {0.25, 0.2, 0.5, 0.4}.
  return {rect.x / _width, rect.y / _height, rect.z / _width, rect.w / _height};
}


namespace {
// The constant exists for its initializer, which registers the loader during static
// initialization.
const bool pngLoaderRegistered = [] {
  Resources::RegisterLoader(".png", [](const std::string& file, const std::string&, std::string& error) {
    return std::shared_ptr<Asset>(Sprite::FromFile(file, error));
  });
  return true;
}();
}  // namespace

}  // namespace engine
