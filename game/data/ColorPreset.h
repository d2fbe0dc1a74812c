#pragma once
#include <memory>

#include <glm/vec4.hpp>

#include "engine/assets/Asset.h"
#include "engine/render/Material.h"

namespace ru::tovrik::game::Data {

// A palette: the materials that level play swaps (the first six), the figures' material, and the sky the
// level camera clears to (bottom and top of its gradient; alpha 0 leaves the camera's own sky).
class ColorPreset : public engine::Asset {
 public:
  std::shared_ptr<engine::Material> GroundMaterial;
  std::shared_ptr<engine::Material> PlatformMaterial;
  std::shared_ptr<engine::Material> SignMaterial;
  std::shared_ptr<engine::Material> Spikes;
  std::shared_ptr<engine::Material> TrampolineCenter;
  std::shared_ptr<engine::Material> TrampolineRadius;
  std::shared_ptr<engine::Material> Dude;  // carried, not applied by level play
  glm::vec4 SkyColor{0.0f};
  glm::vec4 SkyTopColor{0.0f};

  template <class V>
  void Visit(V& v) {
    v("GroundMaterial", GroundMaterial);
    v("PlatformMaterial", PlatformMaterial);
    v("SignMaterial", SignMaterial);
    v("Spikes", Spikes);
    v("TrampolineCenter", TrampolineCenter);
    v("TrampolineRadius", TrampolineRadius);
    v("Dude", Dude);
    v("SkyColor", SkyColor);
    v("SkyTopColor", SkyTopColor);
  }
};

}  // namespace ru::tovrik::game::Data
