/*
 * Reads and writes a material's texture placement and named values, copies materials and provides
 * the shared default. The main texture's offset and scale have their own fields; other slots pack
 * both into one vector stored under the slot name plus "_ST", with scale in x and y and offset in
 * z and w.
 */
#include "engine/render/Material.h"

#include "engine/assets/TypeRegistry.h"

namespace engine {

glm::vec2 Material::GetTextureOffset(const std::string& name) const {
  if (name == "_MainTex") return textureOffset;
  auto it = vectors.find(name + "_ST");
  return it == vectors.end() ? glm::vec2(0.0f) : glm::vec2(it->second.z, it->second.w);
}

void Material::SetTextureOffset(const std::string& name, const glm::vec2& offset) {
  if (name == "_MainTex") {
    textureOffset = offset;
    return;
  }
  // Inserts scale 1 and offset 0 only when the slot has no entry, so an earlier scale survives. On
  // a fresh slot, an offset of (0.5, 0.25) gives (1, 1, 0.5, 0.25).
  auto& st = vectors.try_emplace(name + "_ST", glm::vec4(1, 1, 0, 0)).first->second;
  st.z = offset.x;
  st.w = offset.y;
}

glm::vec2 Material::GetTextureScale(const std::string& name) const {
  if (name == "_MainTex") return textureScale;
  auto it = vectors.find(name + "_ST");
  return it == vectors.end() ? glm::vec2(1.0f) : glm::vec2(it->second.x, it->second.y);
}

void Material::SetTextureScale(const std::string& name, const glm::vec2& scale) {
  if (name == "_MainTex") {
    textureScale = scale;
    return;
  }
  auto& st = vectors.try_emplace(name + "_ST", glm::vec4(1, 1, 0, 0)).first->second;
  st.x = scale.x;
  st.y = scale.y;
}

float Material::GetFloat(const std::string& name, float fallback) const {
  auto it = floats.find(name);
  return it == floats.end() ? fallback : it->second;
}

// The maps are copied by value, but the texture and custom shader stay shared with the source.
// Fields are copied one by one, so a new field must be added here.
std::shared_ptr<Material> Material::Clone() const {
  auto copy = std::make_shared<Material>();
  copy->shader = shader;
  copy->color = color;
  copy->texture = texture;
  copy->textureOffset = textureOffset;
  copy->textureScale = textureScale;
  copy->alpha = alpha;
  copy->emission = emission;
  copy->floats = floats;
  copy->vectors = vectors;
  copy->customShader = customShader;
  return copy;
}

std::shared_ptr<Material> Material::Default() {
  // Created on first use and handed to every caller, so changing it changes all its users; Clone
  // it first for a private copy.
  static auto material = std::make_shared<Material>(glm::vec4(0.8f, 0.8f, 0.82f, 1.0f));
  return material;
}

ENGINE_REGISTER_ASSET(Material, "Material");
ENGINE_REGISTER_ASSET(Shader, "Shader");

}  // namespace engine
