#pragma once
#include <memory>

#include <glm/glm.hpp>

#include "engine/core/Engine.h"

namespace engine {

class Rigidbody2D;
class Collider2D;
enum class ForceMode2D;

// The 2D physics world of one engine (on Box2D), stepped in every fixed step after the 3D world. Gravity
// is the x/y of the project gravity. Contacts begun and ended in the step are dispatched after it:
// OnCollisionEnter2D to both sides, OnTriggerEnter2D/Exit2D for triggers.
class PhysicsWorld2D final : public EngineService {
 public:
  explicit PhysicsWorld2D(Engine& engine);
  ~PhysicsWorld2D() override;
  void Step(float dt);

  void Register(Rigidbody2D* body);
  void Unregister(Rigidbody2D* body);
  void Changed(Rigidbody2D* body);
  void Register(Collider2D* collider);
  void Unregister(Collider2D* collider);
  void Changed(Collider2D* collider);
  Rigidbody2D* AttachedRigidbody(const Collider2D* collider) const;

  glm::vec2 Velocity(const Rigidbody2D* body) const;
  void SetVelocity(Rigidbody2D* body, const glm::vec2& v);
  float AngularVelocity(const Rigidbody2D* body) const;
  void SetAngularVelocity(Rigidbody2D* body, float degrees);
  glm::vec2 LocalCenterOfMass(const Rigidbody2D* body) const;
  glm::vec2 WorldCenterOfMass(const Rigidbody2D* body) const;
  void AddForce(Rigidbody2D* body, const glm::vec2& force, ForceMode2D mode);
  void AddTorque(Rigidbody2D* body, float torque, ForceMode2D mode);

  struct Impl;

 private:
  std::unique_ptr<Impl> _impl;
};

}  // namespace engine
