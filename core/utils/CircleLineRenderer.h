#pragma once
#include <cstdint>

#include "engine/core/Behaviour.h"

namespace engine {
class LineRenderer;
}

namespace ru::tovrik::core::Utils {

// Draws an ellipse arc with the line renderer on its object: segments + 1 points in the object's local
// space, point i at (sin a × xradius, cos a × yradius, 0) where a starts at StartAngle degrees and steps
// by 360 / segments up to StartAngle + EndAngle (EndAngle is the sweep). Recomputed only when a field
// changed.
class CircleLineRenderer final : public engine::Behaviour {
 public:
  int32_t segments = 32;
  float xradius = 1.0f;
  float yradius = 1.0f;
  float StartAngle = 0.0f;
  float EndAngle = 360.0f;

  template <class V>
  void Visit(V& v) {
    v("segments", segments);
    v("xradius", xradius);
    v("yradius", yradius);
    v("StartAngle", StartAngle);
    v("EndAngle", EndAngle);
  }

  void Start() override;
  void Update() override;
  // Recomputes the line when any field differs from the last computation; true when it did.
  bool RefreshIfChanged();
  int computations() const { return _computations; }

 private:
  void Compute();
  engine::LineRenderer* _line = nullptr;
  bool _computed = false;
  int32_t _segments = 0;
  float _xradius = 0, _yradius = 0, _startAngle = 0, _endAngle = 0;
  int _computations = 0;
};

}  // namespace ru::tovrik::core::Utils
