#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "game/data/ColorPreset.h"

namespace ru::tovrik::game::Data {

// Game parameters authored inside the static data.
struct GameParamsStaticData {
  // 1-based level numbers never replayed once the authored levels are exhausted.
  std::vector<int32_t> ExcludedLevelIndexesFromReuse;
  float DelayBeforeRestartLevel = 0.0f;  // seconds from a death to the automatic restart
  // Entry 0: the palette templates are authored in; entry 1: the palette applied at start-up.
  std::vector<std::shared_ptr<ColorPreset>> ColorPresets;
  int32_t MinLevelIndexToShowAds = 3;
  int32_t MinLevelIndexToShowRateUs = 2;  // negative: never
  int32_t RateUsDelay = 86400;            // seconds
  int32_t MaxBloodCountPerCharacter = 1;

  template <class V>
  void Visit(V& v) {
    v("ExcludedLevelIndexesFromReuse", ExcludedLevelIndexesFromReuse);
    v("DelayBeforeRestartLevel", DelayBeforeRestartLevel);
    v("ColorPresets", ColorPresets);
    v("MinLevelIndexToShowAds", MinLevelIndexToShowAds);
    v("MinLevelIndexToShowRateUs", MinLevelIndexToShowRateUs);
    v("RateUsDelay", RateUsDelay);
    v("MaxBloodCountPerCharacter", MaxBloodCountPerCharacter);
  }
};

}  // namespace ru::tovrik::game::Data
