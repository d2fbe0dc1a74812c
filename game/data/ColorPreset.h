#pragma once
#include <memory>

#include "engine/assets/Asset.h"

namespace ru::tovrik::game::Data {

// A palette: the materials that level play swaps (the first six) plus the figures' material.
class ColorPreset : public engine::Asset {
 public:
  std::shared_ptr<engine::Asset> GroundMaterial;
  std::shared_ptr<engine::Asset> PlatformMaterial;
  std::shared_ptr<engine::Asset> SignMaterial;
  std::shared_ptr<engine::Asset> Spikes;
  std::shared_ptr<engine::Asset> TrampolineCenter;
  std::shared_ptr<engine::Asset> TrampolineRadius;
  std::shared_ptr<engine::Asset> Dude;  // carried, not applied by level play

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
