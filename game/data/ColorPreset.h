#pragma once
#include <memory>

#include "engine/assets/Asset.h"
#include "engine/render/Material.h"

namespace ru::tovrik::game::Data {

// A palette: the materials that level play swaps (the first six) plus the figures' material.
class ColorPreset : public engine::Asset {
 public:
  std::shared_ptr<engine::Material> GroundMaterial;
  std::shared_ptr<engine::Material> PlatformMaterial;
  std::shared_ptr<engine::Material> SignMaterial;
  std::shared_ptr<engine::Material> Spikes;
  std::shared_ptr<engine::Material> TrampolineCenter;
  std::shared_ptr<engine::Material> TrampolineRadius;
  std::shared_ptr<engine::Material> Dude;  // carried, not applied by level play

  template <class V>
  void Visit(V& v) {
    v("GroundMaterial", GroundMaterial);
    v("PlatformMaterial", PlatformMaterial);
    v("SignMaterial", SignMaterial);
    v("Spikes", Spikes);
    v("TrampolineCenter", TrampolineCenter);
    v("TrampolineRadius", TrampolineRadius);
    v("Dude", Dude);
  }
};

}  // namespace ru::tovrik::game::Data
