/*
 * Start and Update both go through RefreshIfChanged, which compares the public fields with the
 * copies Compute took last time, so an unchanged shape costs only comparisons.
 */
#include "core/utils/CircleLineRenderer.h"

#include <algorithm>
#include <cmath>

#include <glm/glm.hpp>

#include "engine/assets/TypeRegistry.h"
#include "engine/render/LineRenderer.h"

namespace ru::tovrik::core::Utils {

void CircleLineRenderer::Start() {
  _line = GetComponent<engine::LineRenderer>();
  RefreshIfChanged();
}

void CircleLineRenderer::Update() { RefreshIfChanged(); }

bool CircleLineRenderer::RefreshIfChanged() {
  if (!_line) _line = GetComponent<engine::LineRenderer>();
  if (!_line) return false;
  // The flag forces the first computation even when the fields equal the zeros the copies start
  // with.
  if (_computed && segments == _segments && xradius == _xradius && yradius == _yradius && StartAngle == _startAngle &&
      EndAngle == _endAngle)
    return false;
  Compute();
  return true;
}

void CircleLineRenderer::Compute() {
  _computed = true;
  _segments = segments;
  _xradius = xradius;
  _yradius = yradius;
  _startAngle = StartAngle;
  _endAngle = EndAngle;
  ++_computations;
  _line->useWorldSpace = false;
  // Four segments need five points, the last one closing a full circle.
  int count = std::max(0, segments + 1);
  _line->SetPositionCount(count);
  // A zero or negative segment count has no step; its single point (if any) stays at the start.
  float step = segments > 0 ? 360.0f / float(segments) : 0.0f;
  float a = StartAngle;
  for (int i = 0; i < count; ++i) {
    float r = glm::radians(a);
    _line->SetPosition(i, {std::sin(r) * xradius, std::cos(r) * yradius, 0.0f});
    // Stops at the end of the sweep: 4 segments over 180 degrees from 0 give 0, 90, 180, 180, 180,
    // the surplus points piling up there.
    a = std::min(StartAngle + EndAngle, a + step);
  }
}

ENGINE_REGISTER_COMPONENT(CircleLineRenderer, "CircleLineRenderer");

}  // namespace ru::tovrik::core::Utils
