#pragma once
#include "engine/physics/Joint.h"

namespace engine {

// A ragdoll joint: a ball joint at `anchor` whose twist about `axis` stays within
// [lowTwistLimit, highTwistLimit] and whose swing stays inside a cone of swing1Limit degrees toward
// `swingAxis` and swing2Limit degrees toward the third axis (all degrees, measured from the pose at
// creation). With every limit at 180 or more it is a free point-to-point joint (rope links).
// Template fields: Joint's, SwingAxis, LowTwistLimit, HighTwistLimit, Swing1Limit, Swing2Limit, Softness.
class CharacterJoint final : public Joint {
 public:
  const glm::vec3& swingAxis() const { return _swingAxis; }
  void SetSwingAxis(const glm::vec3& local);
  float lowTwistLimit() const { return _lowTwistLimit; }
  float highTwistLimit() const { return _highTwistLimit; }
  void SetTwistLimits(float low, float high);
  float swing1Limit() const { return _swing1Limit; }
  float swing2Limit() const { return _swing2Limit; }
  void SetSwingLimits(float swing1, float swing2);
  // True when every limit is open (a point-to-point joint).
  bool isFree() const;

  template <class V>
  void Visit(V& v) {
    Joint::Visit(v);
    v("SwingAxis", _swingAxis);
    v("LowTwistLimit", _lowTwistLimit);
    v("HighTwistLimit", _highTwistLimit);
    v("Swing1Limit", _swing1Limit);
    v("Swing2Limit", _swing2Limit);
    v("Softness", _softness);
  }
  float softness() const { return _softness; }

 private:
  glm::vec3 _swingAxis{0.0f, 1.0f, 0.0f};
  float _lowTwistLimit = -20.0f;
  float _highTwistLimit = 70.0f;
  float _swing1Limit = 40.0f;
  float _swing2Limit = 40.0f;
  float _softness = 0.9f;
};

}  // namespace engine
