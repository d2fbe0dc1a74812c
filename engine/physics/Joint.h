#pragma once
#include <cfloat>

#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"

namespace engine {

class Rigidbody;
class PhysicsWorld;

// Base of the joints. A joint sits on a node with a Rigidbody and ties that body to `connectedBody`, or
// to a fixed point in the world when none is set. `anchor` is in the own node's local space,
// `connectedAnchor` in the connected body's node space (world space without a connected body); with
// autoConfigureConnectedAnchor it is computed when the joint is created, so the bodies keep their current
// placement. The two bodies do not collide with each other unless enableCollision.
// A joint whose reaction exceeds breakForce (N) or breakTorque (N m) breaks: OnBreak is raised after the
// step with the force and the joint component is destroyed. The joint acts while it is enabled and its
// node is active; disabling it releases the bodies.
//
// Template fields: ConnectedBody (a component path such as "Hips#Rigidbody"), Anchor, ConnectedAnchor,
// AutoConfigureConnectedAnchor, Axis, BreakForce, BreakTorque, EnableCollision.
class Joint : public Behaviour {
 public:
  // Force and torque values at or above this are unbreakable (the default).
  static constexpr float Infinity = FLT_MAX;

  ~Joint() override;

  Rigidbody* connectedBody() const { return _connectedBody.Get(); }
  void SetConnectedBody(Rigidbody* body);
  const glm::vec3& anchor() const { return _anchor; }
  void SetAnchor(const glm::vec3& local);
  const glm::vec3& connectedAnchor() const { return _connectedAnchor; }
  void SetConnectedAnchor(const glm::vec3& local);
  bool autoConfigureConnectedAnchor() const { return _autoConfigureConnectedAnchor; }
  void SetAutoConfigureConnectedAnchor(bool value);
  // Primary axis in the own node's local space (hinge axis, twist axis).
  const glm::vec3& axis() const { return _axis; }
  void SetAxis(const glm::vec3& local);
  float breakForce() const { return _breakForce; }
  void SetBreakForce(float value);
  float breakTorque() const { return _breakTorque; }
  void SetBreakTorque(float value);
  bool enableCollision() const { return _enableCollision; }
  void SetEnableCollision(bool value);

  // The Rigidbody on this joint's node (null when missing; then the joint does nothing).
  Rigidbody* body() const;
  // Reaction force and torque of the last step (world).
  glm::vec3 currentForce() const { return _currentForce; }
  glm::vec3 currentTorque() const { return _currentTorque; }
  bool broken() const { return _broken; }

  // Raised once (after the step) when the joint breaks, with the force magnitude that broke it.
  Event<float> OnBreak;

  template <class V>
  void Visit(V& v) {
    v("ConnectedBody", _connectedBody);
    v("Anchor", _anchor);
    v("ConnectedAnchor", _connectedAnchor);
    v("AutoConfigureConnectedAnchor", _autoConfigureConnectedAnchor);
    v("Axis", _axis);
    v("BreakForce", _breakForce);
    v("BreakTorque", _breakTorque);
    v("EnableCollision", _enableCollision);
  }

  void OnEnable() override;
  void OnDisable() override;

 protected:
  Joint() = default;
  // A field changed: the world rebuilds the constraint before the next step.
  void Changed();

 private:
  friend class PhysicsWorld;
  Ref<Rigidbody> _connectedBody;
  glm::vec3 _anchor{0.0f};
  glm::vec3 _connectedAnchor{0.0f};
  bool _autoConfigureConnectedAnchor = true;
  glm::vec3 _axis{1.0f, 0.0f, 0.0f};
  float _breakForce = Infinity;
  float _breakTorque = Infinity;
  bool _enableCollision = false;
  bool _broken = false;
  glm::vec3 _currentForce{0.0f};
  glm::vec3 _currentTorque{0.0f};
  void* _slot = nullptr;
};

}  // namespace engine
