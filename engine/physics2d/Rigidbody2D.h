#pragma once
#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"

namespace engine {

enum class RigidbodyType2D { Dynamic = 0, Kinematic = 1, Static = 2 };
enum class ForceMode2D { Force = 0, Impulse = 1 };

// A 2D rigid body in the node's xy plane (rotation about z). Dynamic bodies write their pose to the node
// after every physics step (z position and the other rotation axes are kept); moving the node of a
// dynamic body teleports it; kinematic bodies follow their node. The colliders on the node and below it
// (down to the next Rigidbody2D) belong to it.
// Template fields: BodyType, Mass, GravityScale, Drag, AngularDrag, FreezeRotation.
class Rigidbody2D final : public Behaviour {
 public:
  ~Rigidbody2D() override;

  RigidbodyType2D bodyType() const { return _bodyType; }
  void SetBodyType(RigidbodyType2D type);
  float mass() const { return _mass; }
  void SetMass(float value);
  float gravityScale() const { return _gravityScale; }
  void SetGravityScale(float value);
  float drag() const { return _drag; }
  void SetDrag(float value);
  float angularDrag() const { return _angularDrag; }
  void SetAngularDrag(float value);
  bool freezeRotation() const { return _freezeRotation; }
  void SetFreezeRotation(bool value);

  glm::vec2 velocity() const;
  void SetVelocity(const glm::vec2& v);
  // Degrees per second, counter-clockwise.
  float angularVelocity() const;
  void SetAngularVelocity(float degreesPerSecond);
  // Centre of mass in the node's local xy (automatic from the colliders until set).
  glm::vec2 centerOfMass() const;
  void SetCenterOfMass(const glm::vec2& local);
  glm::vec2 worldCenterOfMass() const;
  glm::vec2 position() const;
  float rotation() const;  // degrees about z

  void AddForce(const glm::vec2& force, ForceMode2D mode = ForceMode2D::Force);
  void AddTorque(float torque, ForceMode2D mode = ForceMode2D::Force);
  void MovePosition(const glm::vec2& p);

  template <class V>
  void Visit(V& v) {
    v("BodyType", _bodyType);
    v("Mass", _mass);
    v("GravityScale", _gravityScale);
    v("Drag", _drag);
    v("AngularDrag", _angularDrag);
    v("FreezeRotation", _freezeRotation);
  }

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class PhysicsWorld2D;
  void Changed();
  RigidbodyType2D _bodyType = RigidbodyType2D::Dynamic;
  float _mass = 1.0f;
  float _gravityScale = 1.0f;
  float _drag = 0.0f;
  float _angularDrag = 0.05f;
  bool _freezeRotation = false;
  bool _customCenterOfMass = false;
  glm::vec2 _centerOfMass{0.0f};
  glm::vec2 _velocity{0.0f};
  float _angularVelocity = 0.0f;
  void* _slot = nullptr;
};

}  // namespace engine
