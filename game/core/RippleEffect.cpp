/*
 * Animates a ring as a closed world-space line that is recomputed each frame from the ripple's
 * age. Start prepares the line and draws the first shape; LateUpdate advances the age and either
 * redraws or destroys the node.
 */
#include "game/core/RippleEffect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"

namespace ru::tovrik::game {

void RippleEffect::Start() {
  auto* line = GetComponent<engine::LineRenderer>();
  if (!line) line = node()->AddComponent<engine::LineRenderer>();
  line->loop = true;
  line->useWorldSpace = true;
  Shape();
}

void RippleEffect::LateUpdate() {
  // Real time: a tap during slow motion still answers at once.
  _age += engine::Time::unscaledDeltaTime();
  if (_age >= Duration) {
    engine::Destroy(node());
    return;
  }
  Shape();
}

void RippleEffect::Shape() {
  auto* line = GetComponent<engine::LineRenderer>();
  if (!line) return;
  float t = std::clamp(progress(), 0.0f, 1.0f);
  // Quadratic ease-out: the ring widens fast, then settles. With the default values, t = 0.5 gives
  // eased 0.75, radius 0.7375, width 0.0525 and alpha 0.45.
  float eased = 1.0f - (1.0f - t) * (1.0f - t);
  float radius = StartRadius + (EndRadius - StartRadius) * eased;
  // Without a main camera the ring lies in the world's xy plane.
  glm::vec3 right(1, 0, 0), up(0, 1, 0);
  if (auto* camera = engine::Camera::main()) {
    right = camera->node()->right();
    up = camera->node()->up();
  }
  int n = std::max(8, Segments);
  std::vector<glm::vec3> points(static_cast<size_t>(n));
  glm::vec3 centre = node()->position();
  for (int i = 0; i < n; ++i) {
    // The angle stops one step short of the full turn, because the line's loop flag joins the last
    // point to the first.
    float a = 6.2831853f * float(i) / float(n);
    points[size_t(i)] = centre + (right * std::cos(a) + up * std::sin(a)) * radius;
  }
  line->SetPositions(points);
  line->SetWidth(Width * (1.0f - 0.5f * t));
  glm::vec4 c = Color;
  c.a *= 1.0f - t;
  line->startColor = line->endColor = c;
}

}  // namespace ru::tovrik::game

ENGINE_REGISTER_COMPONENT(ru::tovrik::game::RippleEffect, "RippleEffect");
