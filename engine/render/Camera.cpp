/*
 * Turns a camera's settings and its node's pose into matrices, and converts points between world,
 * viewport and screen pixels both ways. Screen conversions go through viewport coordinates and
 * pixelRect(), and the inverse ones through a ray unprojected from the near to the far plane.
 * Cameras register with the RenderSystem while enabled, and allCameras() and main() read that
 * list.
 */
#include "engine/render/Camera.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/assets/TypeRegistry.h"
#include "engine/core/Node.h"
#include "engine/render/RenderSystem.h"

namespace engine {

namespace {
uint64_t nextCameraOrder = 1;
}

void Camera::OnEnable() {
  // A new number at each enable, so a camera switched off and on again goes behind the others of
  // equal depth.
  _order = nextCameraOrder++;
  RenderSystem::Current().RegisterCamera(this, true);
}

void Camera::OnDisable() {
  // Looked up without demanding it, so disabling a camera when the engine or its render system is
  // gone does nothing.
  if (auto* rs = Engine::TryCurrent() ? Engine::Current().TryService<RenderSystem>() : nullptr)
    rs->RegisterCamera(this, false);
}

std::vector<Camera*> Camera::allCameras() {
  Engine* engine = Engine::TryCurrent();
  auto* rs = engine ? engine->TryService<RenderSystem>() : nullptr;
  if (!rs) return {};
  std::vector<Camera*> out;
  for (Camera* c : rs->cameras())
    if (c->isActiveAndEnabled()) out.push_back(c);
  // Depths 1, 0, 0 with orders 1, 2, 3 come out as the second, third, then first camera.
  std::stable_sort(out.begin(), out.end(), [](Camera* a, Camera* b) {
    return a->depth != b->depth ? a->depth < b->depth : a->_order < b->_order;
  });
  return out;
}

Camera* Camera::main() {
  auto cameras = allCameras();
  // With several tagged cameras the first in drawing order wins.
  for (Camera* c : cameras)
    if (c->node()->tag == "MainCamera") return c;
  return cameras.empty() ? nullptr : cameras.front();
}

glm::vec2 Camera::screenSize() const {
  auto& rs = RenderSystem::Current();
  return {float(rs.width()), float(rs.height())};
}

glm::vec4 Camera::pixelRect() const {
  glm::vec2 s = screenSize();
  // A rect of {0.5, 0, 0.5, 1} on a 1280x720 screen gives {640, 0, 640, 720}.
  return {rect.x * s.x, rect.y * s.y, rect.z * s.x, rect.w * s.y};
}

float Camera::aspect() const {
  glm::vec4 r = pixelRect();
  return r.w > 0 ? r.z / r.w : 1.0f;
}

glm::mat4 Camera::worldToCameraMatrix() const {
  // Camera space looks down -z in GL; the engine's cameras look along +z.
  glm::mat4 world = glm::translate(glm::mat4(1.0f), node()->position()) * glm::mat4_cast(node()->rotation());
  // The node's scale is left out, so a scaled parent does not distort the view. A point 5 in front
  // of the camera ends at z = -5.
  return glm::scale(glm::mat4(1.0f), glm::vec3(1, 1, -1)) * glm::inverse(world);
}

glm::mat4 Camera::projectionMatrix() const {
  // A near plane of 0 or a far plane equal to it would make the projection divide by zero.
  float nearPlane = std::max(1e-4f, nearClipPlane);
  float farPlane = std::max(nearPlane + 1e-3f, farClipPlane);
  if (orthographic) {
    float h = orthographicSize, w = orthographicSize * aspect();
    return glm::ortho(-w, w, -h, h, nearPlane, farPlane);
  }
  return glm::perspective(glm::radians(std::clamp(fieldOfView, 1e-3f, 179.0f)), aspect(), nearPlane, farPlane);
}

glm::vec3 Camera::WorldToViewportPoint(const glm::vec3& world) const {
  glm::vec4 view = worldToCameraMatrix() * glm::vec4(world, 1.0f);
  glm::vec4 clip = projectionMatrix() * view;
  // A w near zero means the point lies in the plane of the eye, where the perspective divide has
  // no finite result.
  glm::vec3 ndc = std::abs(clip.w) > 1e-8f ? glm::vec3(clip) / clip.w : glm::vec3(clip);
  return {ndc.x * 0.5f + 0.5f, ndc.y * 0.5f + 0.5f, -view.z};
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world) const {
  glm::vec3 v = WorldToViewportPoint(world);
  glm::vec4 r = pixelRect();
  return {r.x + v.x * r.z, r.y + v.y * r.w, v.z};
}

glm::vec3 Camera::ViewportToWorldPoint(const glm::vec3& viewport) const {
  Ray ray = ViewportPointToRay(glm::vec2(viewport));
  // The point at distance z along the camera's forward, on the ray through the viewport point.
  float along = glm::dot(ray.direction, node()->forward());
  // Orthographic rays start at different places on the near plane, so step back to the camera's
  // own plane first and then go the distance forward.
  if (orthographic || along <= 1e-6f) {
    glm::vec3 nearPoint = ray.origin - node()->forward() * nearClipPlane;
    return nearPoint + node()->forward() * viewport.z;
  }
  glm::vec3 eye = node()->position();
  // Dividing by `along` makes the distance count along forward, not along the slanted ray: z = 10
  // with along = 0.8 gives a factor of 12.5.
  return eye + ray.direction * (viewport.z / along);
}

glm::vec3 Camera::ScreenToWorldPoint(const glm::vec3& screen) const {
  glm::vec4 r = pixelRect();
  // The lower bound of 1 pixel keeps an empty viewport from dividing by zero.
  glm::vec3 viewport((screen.x - r.x) / std::max(1.0f, r.z), (screen.y - r.y) / std::max(1.0f, r.w), screen.z);
  return ViewportToWorldPoint(viewport);
}

Ray Camera::ViewportPointToRay(const glm::vec2& viewport) const {
  glm::mat4 inverse = glm::inverse(viewProjection());
  glm::vec2 ndc = viewport * 2.0f - 1.0f;
  glm::vec4 nearPoint = inverse * glm::vec4(ndc, -1.0f, 1.0f);
  glm::vec4 farPoint = inverse * glm::vec4(ndc, 1.0f, 1.0f);
  // Unprojected points are homogeneous; without the divide by w they would be wrong for a
  // perspective camera.
  glm::vec3 a = glm::vec3(nearPoint) / nearPoint.w, b = glm::vec3(farPoint) / farPoint.w;
  return Ray(a, b - a);
}

Ray Camera::ScreenPointToRay(const glm::vec2& screen) const {
  glm::vec4 r = pixelRect();
  return ViewportPointToRay({(screen.x - r.x) / std::max(1.0f, r.z), (screen.y - r.y) / std::max(1.0f, r.w)});
}

ENGINE_REGISTER_COMPONENT(Camera, "Camera");

}  // namespace engine
