#pragma once
#include <memory>
#include <string>

#include "engine/core/Object.h"

namespace engine {

// Base of everything loaded by resource path (templates, materials, meshes, textures, fonts, texts and the
// designer's data records). Assets are shared: Resources keeps one object per path.
class Asset : public Object {
 public:
  ~Asset() override = default;
  // Resource path without extension ("Prefabs/Windows/WinWindow"); empty for assets made in code.
  std::string path;
};

// A text resource (.txt, .csv, .json read as text).
class TextAsset final : public Asset {
 public:
  std::string text;
};

}  // namespace engine
