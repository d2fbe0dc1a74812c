#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Asset.h"

namespace engine {

// A shader by name. The built-in ones ("Lit", "Unlit", "Transparent", "Particles", "Sprite") are made by
// the backend; a Shader asset ({"type": "Shader", ...}) carries its own GLSL 3.30 fragment stage for image
// effects: it reads `uniform sampler2D _MainTex` at `in vec2 uv`, writes `out vec4 fragColor`, and every
// float and vector property of the material using it is set as a uniform of the same name.
class Shader final : public Asset {
 public:
  std::string name;
  std::vector<std::string> fragment;  // source lines (one string per line keeps the JSON readable)

  template <class V>
  void Visit(V& v) {
    v("name", name);
    v("fragment", fragment);
  }

  bool builtin() const { return fragment.empty(); }
  std::string FragmentSource() const;
  // A built-in shader by name (shared), or null when unknown.
  static std::shared_ptr<Shader> Find(const std::string& name);
  // True when the current device can run it (a GL context with image effects; the null device runs none
  // of the custom ones).
  bool isSupported() const;
};

}  // namespace engine
