/*
 * Computes where a camera must stand, and how large an orthographic view must be, to hold a target
 * group, then moves the camera there at once or by easing. DesiredFraming does the geometry
 * without changing anything; Snap and Step apply its result. When it returns false, the camera is
 * left as it is.
 */
#include "packages/camera_rig/GroupFramingCamera.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/assets/TypeRegistry.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"

namespace camera_rig {

bool GroupFramingCamera::DesiredFraming(glm::vec3& position, float& orthographicSize) const {
  auto* camera = GetComponent<engine::Camera>();
  CameraTargetGroup* g = group.Get();
  if (!camera || !g) return false;
  auto points = g->ActivePoints();
  if (points.empty()) return false;
  // The members in the camera's own axes (rotation only): the box the view must hold.
  glm::quat rotation = node()->rotation();
  // The camera's position is not subtracted: points are only turned into its axes, so turning the
  // result back with `rotation` gives a world position.
  glm::quat inverse = glm::inverse(rotation);
  glm::vec3 mn(std::numeric_limits<float>::max()), mx(-std::numeric_limits<float>::max());
  for (auto& p : points) {
    glm::vec3 local = inverse * p.position;
    mn = glm::min(mn, local - p.radius);
    mx = glm::max(mx, local + p.radius);
  }
  glm::vec3 centre = (mn + mx) * 0.5f;
  glm::vec3 half = (mx - mn) * 0.5f * std::max(0.01f, padding);
  float aspect = std::max(0.01f, camera->aspect());
  // Width is converted to the height it demands: half sizes 8 by 3 at aspect 16:9 need max(3, 4.5)
  // = 4.5.
  float neededHalfHeight = std::max(half.y, half.x / aspect);
  if (camera->orthographic) {
    // The inner max keeps the upper bound at or above the lower one, which std::clamp requires.
    orthographicSize = std::clamp(neededHalfHeight, minOrthographicSize, std::max(minOrthographicSize, maxOrthographicSize));
    position = rotation * glm::vec3(centre.x, centre.y, mn.z - orthographicDistance);
  } else {
    orthographicSize = camera->orthographicSize;
    float tanHalf = std::tan(glm::radians(std::clamp(camera->fieldOfView, 1.0f, 179.0f)) * 0.5f);
    // Distance to the box's front face; the front face must fit, the back is farther and fits as well.
    float distance = std::clamp(neededHalfHeight / tanHalf, minDistance, std::max(minDistance, maxDistance));
    position = rotation * glm::vec3(centre.x, centre.y, mn.z - distance);
  }
  return true;
}

void GroupFramingCamera::Snap() {
  glm::vec3 position;
  float size;
  if (!DesiredFraming(position, size)) return;
  node()->SetPosition(position);
  if (auto* camera = GetComponent<engine::Camera>(); camera && camera->orthographic) camera->orthographicSize = size;
  _snapped = true;
}

void GroupFramingCamera::Step(float dt) {
  glm::vec3 position;
  float size;
  if (!DesiredFraming(position, size)) return;
  // _snapped stays false while there is nothing to frame, so the snap waits for the first frame
  // with an active member.
  if (!_snapped && snapOnStart) {
    Snap();
    return;
  }
  _snapped = true;
  // The exponential makes easing toward a still target independent of frame rate: two half steps
  // leave the same remainder as one whole step. With dt equal to damping, t is about 0.63.
  float t = damping <= 0.0f ? 1.0f : 1.0f - std::exp(-std::max(0.0f, dt) / damping);
  node()->SetPosition(glm::mix(node()->position(), position, t));
  if (auto* camera = GetComponent<engine::Camera>(); camera && camera->orthographic)
    camera->orthographicSize = glm::mix(camera->orthographicSize, size, t);
}

void GroupFramingCamera::LateUpdate() { Step(useUnscaledTime ? engine::Time::unscaledDeltaTime() : engine::Time::deltaTime()); }

ENGINE_REGISTER_COMPONENT(GroupFramingCamera, "GroupFramingCamera");

}  // namespace camera_rig
