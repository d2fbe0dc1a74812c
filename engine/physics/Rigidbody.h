#pragma once
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Behaviour.h"

namespace engine {

class PhysicsWorld;

// How AddForce and friends change a body: Force (mass-scaled, over the next step), Acceleration (over the
// next step, mass ignored), Impulse (mass-scaled, at once), VelocityChange (at once, mass ignored).
enum class ForceMode { Force = 0, Impulse = 1, VelocityChange = 2, Acceleration = 5 };

// Freeze flags (world axes); combine with |.
enum RigidbodyConstraints : int {
  None = 0,
  FreezePositionX = 2,
  FreezePositionY = 4,
  FreezePositionZ = 8,
  FreezeRotationX = 16,
  FreezeRotationY = 32,
  FreezeRotationZ = 64,
  FreezePosition = 14,
  FreezeRotation = 112,
  FreezeAll = 126,
};

// A rigid body on this node; the colliders on the node and below it (down to the next Rigidbody) form its
// shape. Dynamic bodies are moved by the simulation: after every physics step their pose is written to
// the node; when game code moves the node of a dynamic body, the body is teleported there (its velocity
// kept). Kinematic bodies follow their node every step (tweens and clips move them) and push and carry
// dynamic bodies with the velocity of that motion. The body exists while the component is enabled and its
// node is active.
//
// Template fields: Mass, Drag, AngularDrag, UseGravity, IsKinematic, Constraints, AutomaticCenterOfMass,
// CenterOfMass, MaxAngularVelocity.
class Rigidbody final : public Behaviour {
 public:
  ~Rigidbody() override;

  float mass() const { return _mass; }
  void SetMass(float value);
  // Linear drag: velocity shrinks by drag x step each step (1/s).
  float drag() const { return _drag; }
  void SetDrag(float value);
  float angularDrag() const { return _angularDrag; }
  void SetAngularDrag(float value);
  bool useGravity() const { return _useGravity; }
  void SetUseGravity(bool value);
  bool isKinematic() const { return _isKinematic; }
  void SetIsKinematic(bool value);
  int constraints() const { return _constraints; }
  void SetConstraints(int flags);
  // Angular speed cap in rad/s (applied after every step).
  float maxAngularVelocity() const { return _maxAngularVelocity; }
  void SetMaxAngularVelocity(float value);

  // Centre of mass in the node's local space: automatic (the volume-weighted centre of the solid
  // colliders) until set.
  glm::vec3 centerOfMass() const;
  void SetCenterOfMass(const glm::vec3& local);
  void ResetCenterOfMass();
  glm::vec3 worldCenterOfMass() const;

  // World velocities (angular in rad/s). Setting wakes the body; ignored while kinematic.
  glm::vec3 velocity() const;
  void SetVelocity(const glm::vec3& v);
  glm::vec3 angularVelocity() const;
  void SetAngularVelocity(const glm::vec3& w);
  // Velocity of the body's material at a world point (linear plus angular part).
  glm::vec3 GetPointVelocity(const glm::vec3& worldPoint) const;

  // Pose of the body (its node's world pose).
  glm::vec3 position() const;
  glm::quat rotation() const;
  // Teleports the body (and its node).
  void SetPosition(const glm::vec3& p);
  void SetRotation(const glm::quat& q);
  // Moves the body to the pose by the next step: a kinematic body moves there with the velocity this
  // takes (pushing what is in the way); a dynamic body is placed there.
  void MovePosition(const glm::vec3& p);
  void MoveRotation(const glm::quat& q);

  // Forces act on the centre of mass (or at a world point) and wake the body; ignored on kinematic bodies
  // and while the body is not in the world.
  void AddForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);
  void AddRelativeForce(const glm::vec3& localForce, ForceMode mode = ForceMode::Force);
  void AddTorque(const glm::vec3& torque, ForceMode mode = ForceMode::Force);
  void AddRelativeTorque(const glm::vec3& localTorque, ForceMode mode = ForceMode::Force);
  void AddForceAtPosition(const glm::vec3& force, const glm::vec3& worldPoint, ForceMode mode = ForceMode::Force);
  // Pushes the body away from `position`: the strength falls off linearly from `force` at the explosion to
  // 0 at `radius` (measured to the closest point of the body's bounds; radius 0: full strength everywhere),
  // applied at that closest point along the line from the explosion (lowered by upwardsModifier) to it.
  // Bodies farther than radius are not touched.
  void AddExplosionForce(float force, const glm::vec3& position, float radius, float upwardsModifier = 0.0f,
                         ForceMode mode = ForceMode::Force);

  void Sleep();
  void WakeUp();
  bool IsSleeping() const;

  template <class V>
  void Visit(V& v) {
    v("Mass", _mass);
    v("Drag", _drag);
    v("AngularDrag", _angularDrag);
    v("UseGravity", _useGravity);
    v("IsKinematic", _isKinematic);
    v("Constraints", _constraints);
    v("AutomaticCenterOfMass", _automaticCenterOfMass);
    v("CenterOfMass", _centerOfMass);
    v("MaxAngularVelocity", _maxAngularVelocity);
  }

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class PhysicsWorld;
  void PropertiesChanged();
  float _mass = 1.0f;
  float _drag = 0.0f;
  float _angularDrag = 0.05f;
  bool _useGravity = true;
  bool _isKinematic = false;
  int _constraints = 0;
  bool _automaticCenterOfMass = true;
  glm::vec3 _centerOfMass{0.0f};
  float _maxAngularVelocity = 7.0f;
  // Velocities kept while the body is not in the world (set before the first step, or while disabled).
  glm::vec3 _velocity{0.0f};
  glm::vec3 _angularVelocity{0.0f};
  void* _slot = nullptr;  // the world's record of this body while registered
};

}  // namespace engine
