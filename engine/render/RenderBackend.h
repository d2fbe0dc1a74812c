#pragma once
// Internal interface between the RenderSystem and its backends (not for game code).
#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/RenderSystem.h"

namespace engine {

class Behaviour;
class Camera;
class Light;
class Material;
class Renderer;
class RenderTexture;
class Texture;

// What one frame draws, collected from the scenes by the RenderSystem.
struct RenderSystem::Frame {
  int width = 0, height = 0;
  std::vector<Camera*> cameras;      // drawing order
  Light* light = nullptr;
  std::vector<Renderer*> renderers;  // visible ones
  struct Overlay {
    int sortingOrder;
    glm::vec4 color;
  };
  std::vector<Overlay> overlays;      // ScreenOverlays with alpha > 0
  std::vector<Behaviour*> guiBehaviours;
  const UiDrawList* ui = nullptr;
  RenderSettings settings;
  uint64_t frameIndex = 0;
  int qualityLevel = 3;  // platform::Quality level
};

class RenderBackend {
 public:
  virtual ~RenderBackend() = default;
  virtual std::string name() const = 0;
  // The quality tier of the last frame drawn (empty where there is none).
  virtual std::string tierDescription() const { return {}; }
  virtual bool gpu() const = 0;
  // True when the driver draws on the CPU.
  virtual bool softwareRasteriser() const { return false; }
  virtual void Render(const RenderSystem::Frame& frame) = 0;
  // False when the last Render kept the picture before it (nothing in the frame had changed).
  virtual bool drewLastFrame() const { return true; }
  // Rows [firstRow, firstRow + rows) of the last frame (counted from the bottom, clipped to the frame) and
  // the whole frame's size: a screenshot is read a band at a time instead of as one full-size copy.
  virtual bool ReadPixelRows(int firstRow, int rows, std::vector<uint8_t>& rgba, int& width, int& height) {
    return false;
  }
  bool ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) {
    return ReadPixelRows(0, INT_MAX, rgba, width, height);
  }
  // The last frame filtered down (or up) to exactly width x height on the GPU, rows bottom up: a small
  // picture costs a small read-back and no full-size copy in memory.
  virtual bool ReadPixelsScaled(std::vector<uint8_t>& rgba, int width, int height) { return false; }
  virtual void Resize(int width, int height) {}
  virtual void SetFullScreen(bool fullscreen) {}
  virtual void SetVSync(bool on) {}
  // With vsync in effect: how long the last drawn frame took to be put on the window (the copy and the
  // swap, which wait for the display), and what the GPU spent drawing a recent frame (read a frame or two
  // late). Both 0 without vsync, where a frame's whole time is work.
  virtual double presentSeconds() const { return 0.0; }
  virtual double gpuSeconds() const { return 0.0; }
  virtual void* nativeWindow() const { return nullptr; }
  virtual void ProcessEvent(const void* sdlEvent) {}
  virtual void ApplyCursor(const std::shared_ptr<const Texture>& texture, glm::vec2 hotspot) {}
  virtual void Blit(RenderTexture* source, RenderTexture* destination, const Material* material) {}
  virtual bool SupportsShader(const std::string& fragmentSource) { return false; }
};

// Makes the OpenGL backend (creates the window or offscreen surface); null with `error` on failure.
std::unique_ptr<RenderBackend> MakeGLBackend(const WindowOptions& options, std::string& error);

}  // namespace engine
