#pragma once
#include <cstdint>

#include "engine/render/RenderSystem.h"

namespace engine {

// A digest of everything a collected frame draws: its size and quality level, every transform and layer
// (through Node::changeEpoch), the cameras, the light, each renderer with its material, mesh and texture
// versions, lines, the UI draw list and the overlays. Two frames with the same digest draw the same
// picture, so a backend may keep the last one instead of drawing it again. Frames with live particles or
// an image effect never repeat (they change by themselves); `extra` folds in what the caller draws on
// top (the immediate-mode pass).
uint64_t DigestOf(const RenderSystem::Frame& frame, uint64_t extra = 0);

}  // namespace engine
