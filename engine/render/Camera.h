#pragma once
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"
#include "engine/render/Ray.h"

namespace engine {

enum class CameraClearFlags { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };

// Depth texture mode flags of a camera.
enum DepthTextureMode : int { DepthTextureNone = 0, DepthTextureDepth = 1, DepthTextureDepthNormals = 2, DepthTextureMotionVectors = 4 };

// A view into the scene. It looks along its node's forward (+z) with its up as up. Screen coordinates are
// pixels with the origin at the bottom-left (y up), like pointer events; viewport coordinates are 0..1.
// Cameras draw in ascending `depth`; the main camera is the enabled one tagged "MainCamera" (else the
// first enabled camera).
class Camera final : public Behaviour {
 public:
  bool orthographic = false;
  float fieldOfView = 60.0f;       // vertical, degrees
  float orthographicSize = 5.0f;   // half the view height, metres
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;
  CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
  glm::vec4 backgroundColor{0.53f, 0.81f, 0.98f, 1.0f};
  // Sky gradient: the background fades from backgroundColor (bottom) to this colour (top) when its alpha
  // is above 0.
  glm::vec4 backgroundTopColor{0.0f};
  float depth = 0.0f;
  glm::vec4 rect{0.0f, 0.0f, 1.0f, 1.0f};  // normalized viewport: x, y, width, height
  int cullingMask = -1;                     // layers drawn
  // DepthTextureMode flags: which extra depth textures the camera asks for. Kept and saved with the camera
  // so scenes keep their setting, but it has no effect on this renderer: no shader of the game samples a
  // depth or depth-normals texture, so none is rendered.
  int depthTextureMode = DepthTextureNone;

  template <class V>
  void Visit(V& v) {
    v("orthographic", orthographic);
    v("fieldOfView", fieldOfView);
    v("orthographicSize", orthographicSize);
    v("nearClipPlane", nearClipPlane);
    v("farClipPlane", farClipPlane);
    v("clearFlags", clearFlags);
    v("backgroundColor", backgroundColor);
    v("backgroundTopColor", backgroundTopColor);
    v("depth", depth);
    v("rect", rect);
    v("cullingMask", cullingMask);
    v("depthTextureMode", depthTextureMode);
  }

  // The main camera of the current engine, or null.
  static Camera* main();
  // Enabled cameras on active nodes, in drawing order (depth, then creation).
  static std::vector<Camera*> allCameras();

  void OnEnable() override;
  void OnDisable() override;

  // Size of the screen this camera draws to, in pixels, and its own pixel rectangle.
  glm::vec2 screenSize() const;
  glm::vec4 pixelRect() const;
  float pixelWidth() const { return pixelRect().z; }
  float pixelHeight() const { return pixelRect().w; }
  float aspect() const;

  // Right-handed GL view matrix (the engine's +z forward becomes -z).
  glm::mat4 worldToCameraMatrix() const;
  glm::mat4 projectionMatrix() const;
  glm::mat4 viewProjection() const { return projectionMatrix() * worldToCameraMatrix(); }

  // World point to screen pixels; z is the distance in front of the camera along its forward (negative
  // behind it).
  glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;
  // Screen pixels (x, y) and a distance z in front of the camera to a world point.
  glm::vec3 ScreenToWorldPoint(const glm::vec3& screen) const;
  glm::vec3 WorldToViewportPoint(const glm::vec3& world) const;
  glm::vec3 ViewportToWorldPoint(const glm::vec3& viewport) const;
  // Ray from the near plane through a screen point (for tap picking).
  Ray ScreenPointToRay(const glm::vec2& screen) const;
  Ray ViewportPointToRay(const glm::vec2& viewport) const;

 private:
  uint64_t _order = 0;
};

}  // namespace engine
