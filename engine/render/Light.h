#pragma once
#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"

namespace engine {

enum class LightShadows { None = 0, Hard = 1, Soft = 2 };

// The scene's directional light: it shines along its node's forward axis. The first enabled light is
// used; the ambient light comes from RenderSystem::settings().
class Light final : public Behaviour {
 public:
  glm::vec4 color{1.0f, 0.96f, 0.9f, 1.0f};
  float intensity = 0.8f;
  LightShadows shadows = LightShadows::Soft;
  float shadowStrength = 0.35f;

  template <class V>
  void Visit(V& v) {
    v("color", color);
    v("intensity", intensity);
    v("shadows", shadows);
    v("shadowStrength", shadowStrength);
  }

  // The light in use, or null.
  static Light* main();
  // World direction the light travels.
  glm::vec3 direction() const;
};

}  // namespace engine
