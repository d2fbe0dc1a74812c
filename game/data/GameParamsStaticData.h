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
  // Above 0: levels wear the palettes from entry 1 on in turn, this many levels each (a theme that changes
  // every few levels); 0: entry 1 throughout.
  int32_t LevelsPerColorPreset = 0;

  // The palette the level at levelIndex (0-based, replays included) is shown in; null without palettes.
  std::shared_ptr<ColorPreset> ColorPresetForLevel(int32_t levelIndex) const {
    if (ColorPresets.size() < 2) return ColorPresets.empty() ? nullptr : ColorPresets.back();
    if (LevelsPerColorPreset <= 0 || levelIndex < 0) return ColorPresets[1];
    size_t themes = ColorPresets.size() - 1;
    return ColorPresets[1 + size_t(levelIndex / LevelsPerColorPreset) % themes];
  }

  template <class V>
  void Visit(V& v) {
    v("ExcludedLevelIndexesFromReuse", ExcludedLevelIndexesFromReuse);
    v("DelayBeforeRestartLevel", DelayBeforeRestartLevel);
    v("ColorPresets", ColorPresets);
    v("MinLevelIndexToShowAds", MinLevelIndexToShowAds);
    v("MinLevelIndexToShowRateUs", MinLevelIndexToShowRateUs);
    v("RateUsDelay", RateUsDelay);
    v("MaxBloodCountPerCharacter", MaxBloodCountPerCharacter);
    v("LevelsPerColorPreset", LevelsPerColorPreset);
  }
};

}  // namespace ru::tovrik::game::Data
