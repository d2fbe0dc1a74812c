/*
 * Measures how large parts of a placed level appear on screen by projecting world points to pixels
 * and growing a rectangle around them. MeasureFraming does this for the hero's renderers, the
 * buttons' colliders and the "LevelBounds" children. Nothing is kept between calls, so the figures
 * hold for the camera and node positions of that moment. A null hero or level leaves its figures
 * at zero.
 */
#include "game/tools/FramingReport.h"

#include <algorithm>

#include "core/utils/SceneObjectUtils.h"
#include "engine/core/Node.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Bounds.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "game/core/LevelButton.h"

namespace ru::tovrik::game::tools {

void ScreenRect::Add(const glm::vec2& p) {
  // The first point sets both corners; growing from the default zeros would pull the screen's
  // origin into the rectangle.
  if (empty) {
    min = max = p;
    empty = false;
    return;
  }
  min = glm::min(min, p);
  max = glm::max(max, p);
}

void ScreenRect::Add(const ScreenRect& other) {
  // An empty rectangle's zero corners are not measured points and must not be added.
  if (other.empty) return;
  Add(other.min);
  Add(other.max);
}

ScreenRect ProjectPoints(const engine::Camera& camera, const std::vector<glm::vec3>& points) {
  ScreenRect rect;
  for (const auto& p : points) {
    glm::vec3 s = camera.WorldToScreenPoint(p);
    // A box partly behind the camera is measured by its remaining corners.
    if (s.z > 0.0f) rect.Add(glm::vec2(s.x, s.y));
  }
  return rect;
}

namespace {

std::vector<glm::vec3> Corners(const glm::vec3& center, const glm::vec3& half, const glm::mat4& toWorld) {
  std::vector<glm::vec3> out;
  for (int i = 0; i < 8; ++i) {
    // The bits of i choose the side on x, y and z: i = 5 gives +x, -y, +z.
    glm::vec3 c = center + half * glm::vec3(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1);
    out.push_back(glm::vec3(toWorld * glm::vec4(c, 1.0f)));
  }
  return out;
}

}  // namespace

ScreenRect ProjectBounds(const engine::Camera& camera, const engine::Bounds& bounds) {
  // The bounds are in world space already, hence the identity matrix.
  return ProjectPoints(camera, Corners(bounds.center, bounds.extents, glm::mat4(1.0f)));
}

LevelFraming MeasureFraming(const engine::Camera& camera, engine::Node* level, engine::Node* hero) {
  LevelFraming framing;
  glm::vec2 screen = camera.screenSize();
  if (hero) {
    // Each drawn part on its own: one box around a whole leaning figure would count its depth as height.
    ScreenRect figure;
    for (auto* r : hero->GetComponentsInChildren<engine::MeshRenderer>(false))
      if (r->isActiveAndEnabled()) figure.Add(ProjectBounds(camera, r->bounds()));
    for (auto* r : hero->GetComponentsInChildren<engine::SkinnedMeshRenderer>(false))
      if (r->isActiveAndEnabled()) figure.Add(ProjectBounds(camera, r->bounds()));
    framing.heroPx = figure.height();
  }
  if (!level) return framing;
  for (auto* button : level->GetComponentsInChildren<LevelButton>(false)) {
    if (!button->isActiveAndEnabled()) continue;
    auto* box = button->node()->GetComponent<engine::BoxCollider>();
    if (!box) continue;
    // The collider box is in the node's own space, so the node's matrix brings in its rotation and
    // scale.
    ScreenRect area = ProjectPoints(camera, Corners(box->center(), box->size() * 0.5f, button->node()->localToWorldMatrix()));
    float width = area.width();
    // The first measured button sets the minimum, as comparing with the initial 0 would keep it at
    // 0.
    framing.buttonPxMin = framing.buttons == 0 ? width : std::min(framing.buttonPxMin, width);
    ++framing.buttons;
  }
  if (auto* bounds = core::Utils::SceneObjectUtils::FindDescendent(level, "LevelBounds")) {
    std::vector<glm::vec3> corners;
    for (auto* child : bounds->children()) corners.push_back(child->position());
    ScreenRect rect = ProjectPoints(camera, corners);
    // A screen without size leaves both fractions at 0. 540 px on a 1080 px wide screen gives 0.5.
    if (screen.x > 0 && screen.y > 0) {
      framing.boundsW = rect.width() / screen.x;
      framing.boundsH = rect.height() / screen.y;
    }
  }
  return framing;
}

}  // namespace ru::tovrik::game::tools
