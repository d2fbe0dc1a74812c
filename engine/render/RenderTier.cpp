#include "engine/render/RenderTier.h"

#include <algorithm>
#include <cstdio>

namespace engine {

RenderTier RenderTier::ForLevel(int level, int msaaCap, int shadowMapSize) {
  struct Row {
    int samples;
    float shadowScale;  // of the scene's shadow map size; 0: no shadows
    int taps;
    float scale;
  };
  // "High" (the default) is the look the levels were made with (smooth edges, soft 9-tap shadows) with half
  // the scene's shadow map: at a phone's 720 x 1280 the filtered shadows look the same (thin poles' shadows
  // a little softer) and the map takes a quarter of the memory (8 -> 2 MB at 2048); above it edges get
  // smoother and shadows sharper. Going down, the multisampled target and the 9-tap shadow lookups go first (on a
  // software rasteriser they are most of a frame), then the shadows themselves: even one lookup a pixel
  // costs about half of a frame without them, and the figures keep their blob shadows, so where a body
  // lands still reads. "Low" keeps every pixel of the window (sharp text and buttons); only the lowest
  // level draws fewer.
  static constexpr Row rows[] = {
      {0, 0.0f, 1, 0.67f},  // Very Low
      {0, 0.0f, 1, 1.0f},   // Low
      {0, 0.5f, 1, 1.0f},   // Medium
      {4, 0.5f, 9, 1.0f},   // High
      {8, 1.0f, 9, 1.0f},   // Very High
      {8, 2.0f, 9, 1.0f},   // Ultra
  };
  const Row& row = rows[std::clamp(level, 0, int(std::size(rows)) - 1)];
  RenderTier tier;
  tier.msaaSamples = std::clamp(row.samples, 0, std::max(0, msaaCap));
  tier.shadowMapSize = row.shadowScale > 0.0f ? std::clamp(int(float(shadowMapSize) * row.shadowScale), 256, 4096) : 0;
  tier.shadowTaps = row.taps;
  tier.resolutionScale = row.scale;
  return tier;
}

bool IsSoftwareRasteriser(std::string_view glRenderer) {
  for (std::string_view name : {"llvmpipe", "softpipe", "SwiftShader", "Software Rasterizer", "swrast"})
    if (glRenderer.find(name) != std::string_view::npos) return true;
  return false;
}

std::string RenderTier::Describe() const {
  char text[96];
  if (shadowMapSize > 0)
    std::snprintf(text, sizeof text, "msaa %d, shadows %d x %d taps, scale %.2f", msaaSamples, shadowMapSize,
                  shadowTaps, resolutionScale);
  else
    std::snprintf(text, sizeof text, "msaa %d, no shadows, scale %.2f", msaaSamples, resolutionScale);
  return text;
}

}  // namespace engine
