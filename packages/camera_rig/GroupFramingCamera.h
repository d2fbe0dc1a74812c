#pragma once
#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "packages/camera_rig/CameraTargetGroup.h"

namespace engine {
class Camera;
}

namespace camera_rig {

// Keeps a target group in view of the camera on the same node: the camera keeps its rotation and moves
// sideways to centre the group's box; an orthographic camera changes its size, a perspective one moves
// along its forward axis, so that the box (times `padding`) fits both the view's height and width. The
// camera eases toward that framing (`damping`: seconds to cover about two thirds of the way; 0 jumps)
// and snaps to it on its first frame so a level starts framed.
class GroupFramingCamera final : public engine::Behaviour {
 public:
  engine::Ref<CameraTargetGroup> group;
  float padding = 1.15f;           // margin around the members, as a factor of the box
  float damping = 0.45f;           // seconds
  float minOrthographicSize = 2.0f;
  float maxOrthographicSize = 60.0f;
  float minDistance = 4.0f;        // perspective: from the box's front face
  float maxDistance = 200.0f;
  float orthographicDistance = 30.0f;  // orthographic: how far in front of the box the camera stays
  bool snapOnStart = true;
  bool useUnscaledTime = true;     // keep easing at full speed during slow motion

  template <class V>
  void Visit(V& v) {
    v("group", group);
    v("padding", padding);
    v("damping", damping);
    v("minOrthographicSize", minOrthographicSize);
    v("maxOrthographicSize", maxOrthographicSize);
    v("minDistance", minDistance);
    v("maxDistance", maxDistance);
    v("orthographicDistance", orthographicDistance);
    v("snapOnStart", snapOnStart);
    v("useUnscaledTime", useUnscaledTime);
  }

  // Where the framing wants the camera now (position and orthographic size); false when there is no
  // camera, no group or the group is empty.
  bool DesiredFraming(glm::vec3& position, float& orthographicSize) const;
  // Jumps to the framing at once.
  void Snap();

  void LateUpdate() override;

 private:
  void Step(float dt);
  bool _snapped = false;
};

}  // namespace camera_rig
