#pragma once
#include <string>
#include <string_view>

namespace engine {

// What one quality level costs the GL renderer: multisampling, the directional light's shadow map and
// how many taps soften its edge, and the share of the window's width and height the picture is drawn at
// (scaled up to the window when shown). Levels follow platform::Quality, 0 ("Very Low") to 5 ("Ultra"); the top
// level is the sharpest look, each step down drops what costs most for what it shows.
struct RenderTier {
  int msaaSamples = 0;      // 0: off
  int shadowMapSize = 0;    // 0: no shadows
  int shadowTaps = 1;       // 1, 4 or 9 filtered lookups per shaded pixel
  float resolutionScale = 1.0f;

  // The tier of a quality level (clamped to the valid range). msaaCap limits the samples (the window's
  // own setting and the driver's maximum); shadowMapSize is the scene's full-size shadow map.
  static RenderTier ForLevel(int level, int msaaCap, int shadowMapSize);
  // "msaa 4, shadows 2048 x 9 taps, scale 1.00" (for logs and benchmarks).
  std::string Describe() const;
};

// True for a driver that draws on the CPU (its GL_RENDERER string names a software rasteriser).
bool IsSoftwareRasteriser(std::string_view glRenderer);

}  // namespace engine
