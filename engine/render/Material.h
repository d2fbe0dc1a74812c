#pragma once
#include <map>
#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "engine/assets/Asset.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"

namespace engine {

// Surface description shared by every renderer that uses it (a loaded material is one object per path:
// changing it changes every user, as the palette swap and scrolling textures rely on).
//
// JSON form (assets/Resources/Materials/*.json):
//   { "type": "Material", "shader": "Lit", "color": [r, g, b, a], "texture": "Textures/Stripes",
//     "textureOffset": [0, 0], "textureScale": [1, 1], "alpha": 1, "emission": 0,
//     "floats": { "_Brightness": 1 }, "vectors": { "_Tint": [1, 1, 1, 1] } }
// "shader" names a built-in shader ("Lit" flat/lambert with ambient, "Unlit", "Transparent"); alpha
// below 1 (color.a × alpha) draws blended after the opaque objects.
class Material final : public Asset {
 public:
  Material() = default;
  explicit Material(const glm::vec4& c, std::string shaderName = "Lit") : shader(std::move(shaderName)), color(c) {}

  std::string shader = "Lit";
  glm::vec4 color{1.0f};
  std::shared_ptr<Texture> texture;
  glm::vec2 textureOffset{0.0f};
  glm::vec2 textureScale{1.0f};
  float alpha = 1.0f;
  float emission = 0.0f;  // 0 lit, 1 fully self-lit
  std::map<std::string, float> floats;
  std::map<std::string, glm::vec4> vectors;
  // An image-effect shader asset; overrides `shader` when set.
  std::shared_ptr<Shader> customShader;

  template <class V>
  void Visit(V& v) {
    v("shader", shader);
    v("color", color);
    v("texture", texture);
    v("textureOffset", textureOffset);
    v("textureScale", textureScale);
    v("alpha", alpha);
    v("emission", emission);
    v("floats", floats);
    v("vectors", vectors);
  }

  // Named texture slots; "_MainTex" is the main texture.
  glm::vec2 GetTextureOffset(const std::string& name) const;
  void SetTextureOffset(const std::string& name, const glm::vec2& offset);
  glm::vec2 GetTextureScale(const std::string& name) const;
  void SetTextureScale(const std::string& name, const glm::vec2& scale);
  float GetFloat(const std::string& name, float fallback = 0.0f) const;
  void SetFloat(const std::string& name, float value) { floats[name] = value; }
  void SetVector(const std::string& name, const glm::vec4& value) { vectors[name] = value; }
  bool transparent() const { return color.a * alpha < 0.999f || shader == "Transparent"; }
  glm::vec4 finalColor() const { return {glm::vec3(color), color.a * alpha}; }

  // A new material with the same fields (not shared, no path).
  std::shared_ptr<Material> Clone() const;

  // The material of renderers without one (light grey, lit).
  static std::shared_ptr<Material> Default();
};

}  // namespace engine
