#pragma once
#include <glm/gtc/quaternion.hpp>

#include "engine/physics/Joint.h"

namespace engine {

struct JointLimits {
  float min = 0.0f;  // degrees
  float max = 0.0f;  // degrees
  template <class V>
  void Visit(V& v) {
    v("Min", min);
    v("Max", max);
  }
};

struct JointMotor {
  float targetVelocity = 0.0f;  // degrees per second
  float force = 0.0f;           // maximum torque, N m
  template <class V>
  void Visit(V& v) {
    v("TargetVelocity", targetVelocity);
    v("Force", force);
  }
};

// Lets the body turn about `axis` through `anchor` only, optionally within limits (degrees from the pose
// at creation) and driven by a motor. Template fields: Joint's, UseLimits, Limits, UseMotor, Motor.
class HingeJoint final : public Joint {
 public:
  bool useLimits() const { return _useLimits; }
  void SetUseLimits(bool value);
  const JointLimits& limits() const { return _limits; }
  void SetLimits(const JointLimits& value);
  bool useMotor() const { return _useMotor; }
  void SetUseMotor(bool value);
  const JointMotor& motor() const { return _motor; }
  void SetMotor(const JointMotor& value);
  // Current angle about the axis in degrees (0 at creation).
  float angle() const;

  template <class V>
  void Visit(V& v) {
    Joint::Visit(v);
    v("UseLimits", _useLimits);
    v("Limits", _limits);
    v("UseMotor", _useMotor);
    v("Motor", _motor);
  }

  void OnEnable() override;

 private:
  glm::quat _initialRelative{1.0f, 0.0f, 0.0f, 0.0f};
  bool _useLimits = false;
  JointLimits _limits;
  bool _useMotor = false;
  JointMotor _motor;
};

}  // namespace engine
