#include "engine/render/RenderTier.h"

#include <algorithm>
#include <cstdio>

namespace engine {

RenderTier RenderTier::ForLevel(int level, int msaaCap, int shadowMapSize) {
  struct Row {
    int samples;
    float shadowScale;  // of the scene's shadow map size; 0: no shadows
    int taps;
  };
  // "High" (the default) is the full look the levels were made with; above it only edges get smoother and
  // shadows sharper. Going down, the multisampled target and the 9-tap shadow lookups go first (on a
  // software rasteriser they are most of a frame), shadows themselves last (they show where a body lands).
  static constexpr Row rows[] = {
      {0, 0.0f, 1},   // Very Low
      {0, 0.25f, 1},  // Low
      {2, 0.5f, 4},   // Medium
      {4, 1.0f, 9},   // High
      {8, 1.0f, 9},   // Very High
      {8, 2.0f, 9},   // Ultra
  };
  const Row& row = rows[std::clamp(level, 0, int(std::size(rows)) - 1)];
  RenderTier tier;
  tier.msaaSamples = std::clamp(row.samples, 0, std::max(0, msaaCap));
  tier.shadowMapSize = row.shadowScale > 0.0f ? std::clamp(int(float(shadowMapSize) * row.shadowScale), 256, 4096) : 0;
  tier.shadowTaps = row.taps;
  return tier;
}

std::string RenderTier::Describe() const {
  char text[96];
  if (shadowMapSize > 0)
    std::snprintf(text, sizeof text, "msaa %d, shadows %d x %d taps", msaaSamples, shadowMapSize, shadowTaps);
  else
    std::snprintf(text, sizeof text, "msaa %d, no shadows", msaaSamples);
  return text;
}

}  // namespace engine
