#pragma once
#include "engine/physics/Joint.h"

namespace engine {

// Pulls the anchors together with a spring: no force while their distance is within
// [minDistance, maxDistance], beyond that spring x excess (N/m) plus damper x closing speed (N s/m).
// With autoConfigureConnectedAnchor the connected anchor starts at the anchor's current world point.
// Template fields: Joint's, Spring, Damper, MinDistance, MaxDistance, Tolerance.
class SpringJoint final : public Joint {
 public:
  float spring() const { return _spring; }
  void SetSpring(float value) { _spring = value; }
  float damper() const { return _damper; }
  void SetDamper(float value) { _damper = value; }
  float minDistance() const { return _minDistance; }
  void SetMinDistance(float value) { _minDistance = value; }
  float maxDistance() const { return _maxDistance; }
  void SetMaxDistance(float value) { _maxDistance = value; }
  float tolerance() const { return _tolerance; }
  void SetTolerance(float value) { _tolerance = value; }

  template <class V>
  void Visit(V& v) {
    Joint::Visit(v);
    v("Spring", _spring);
    v("Damper", _damper);
    v("MinDistance", _minDistance);
    v("MaxDistance", _maxDistance);
    v("Tolerance", _tolerance);
  }

 private:
  float _spring = 10.0f;
  float _damper = 0.2f;
  float _minDistance = 0.0f;
  float _maxDistance = 0.0f;
  float _tolerance = 0.025f;
};

}  // namespace engine
