#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Engine.h"
#include "engine/physics/Physics.h"

namespace engine {

class Collider;
class Rigidbody;
class Joint;
enum class ForceMode;

// The 3D physics world of one engine (Engine::Service<PhysicsWorld>()), on Bullet. It steps once per
// fixed step (FramePhase::FixedStep) with the fixed step length: pending changes and moved nodes are
// applied, kinematic bodies take their nodes' poses, the simulation advances (contacts are gathered from
// the contact manifolds at the end of the internal tick, so contacts that begin and end within the step
// are seen), dynamic bodies write their poses to their nodes, broken joints are removed, and the contact
// and trigger callbacks run. A step length of 0 or less steps nothing.
//
// Settings come from <assets>/ProjectSettings.json: "gravity" [x,y,z] and "layerCollisionMatrix" (32
// ints; bit j of entry i set = layers i and j collide). A missing or malformed file is logged and the
// defaults apply (gravity (0,-9.81,0), every layer colliding with every layer).
//
// The world is locked while Bullet steps; components' requests made from contact callbacks (new
// bodies, removed colliders, changed flags) are applied before the next step.
//
// Queries see every collider where its node is now, and write nothing the step reads: the same scene
// plays out the same with or without queries between its steps.
class PhysicsWorld final : public EngineService {
 public:
  explicit PhysicsWorld(Engine& engine);
  ~PhysicsWorld() override;

  // Contact manifolds and pair algorithms kept ready in pools; pairs beyond them are allocated one by one.
  static constexpr int kManifoldPoolSize = 256;
  static constexpr int kAlgorithmPoolSize = 256;

  // The current engine's world if it exists (null without an engine or before the first body).
  static PhysicsWorld* TryCurrent();

  // Advances the world by dt seconds and dispatches the contact callbacks (the FixedStep hook calls it).
  void Step(float dt);
  bool locked() const;
  uint64_t stepCount() const;
  // Solver passes per step (the project setting "solverIterations").
  int solverIterations() const;
  // Number of bodies in the simulation (dynamic, kinematic, static and trigger records).
  int bodyCount() const;

  glm::vec3 gravity() const;
  void SetGravity(const glm::vec3& g);
  // Row i of the layer collision matrix (bit j = layers i and j collide).
  uint32_t LayerCollisionMask(int layer) const;
  void SetLayerCollision(int layer1, int layer2, bool collide);
  bool queriesHitTriggers = true;

  // --- used by the components
  void Register(Collider* collider);
  void Unregister(Collider* collider);
  void ColliderChanged(Collider* collider);
  void Register(Rigidbody* body);
  void Unregister(Rigidbody* body);
  // reshape: the centre of mass or the shape changed (the body is rebuilt, velocities kept).
  void BodyChanged(Rigidbody* body, bool reshape = false);
  // MovePosition/MoveRotation moved the body's node this step (its velocity is measured per step).
  void MovedByStep(Rigidbody* body);
  void Register(Joint* joint);
  void Unregister(Joint* joint);
  void JointChanged(Joint* joint);
  void IgnoreCollision(Collider* a, Collider* b, bool ignore);
  bool IsIgnoring(Collider* a, Collider* b) const;

  // Rigidbody operations (the body must be registered).
  glm::vec3 Velocity(const Rigidbody* body) const;
  void SetVelocity(Rigidbody* body, const glm::vec3& v);
  glm::vec3 AngularVelocity(const Rigidbody* body) const;
  void SetAngularVelocity(Rigidbody* body, const glm::vec3& w);
  glm::vec3 WorldCenterOfMass(const Rigidbody* body) const;
  glm::vec3 LocalCenterOfMass(const Rigidbody* body) const;
  void AddForce(Rigidbody* body, const glm::vec3& force, ForceMode mode);
  void AddTorque(Rigidbody* body, const glm::vec3& torque, ForceMode mode);
  void AddForceAtPosition(Rigidbody* body, const glm::vec3& force, const glm::vec3& point, ForceMode mode);
  Bounds BodyBounds(const Rigidbody* body) const;
  void Sleep(Rigidbody* body);
  void WakeUp(Rigidbody* body);
  bool IsSleeping(const Rigidbody* body) const;
  Rigidbody* AttachedRigidbody(const Collider* collider) const;

  // Queries (see Physics).
  void SyncTransforms();
  bool Raycast(const Ray& ray, float maxDistance, int layerMask, QueryTriggerInteraction triggers, RaycastHit* hit);
  int RaycastAll(const Ray& ray, float maxDistance, int layerMask, QueryTriggerInteraction triggers,
                 std::vector<RaycastHit>& out, size_t limit);
  bool SphereCast(const Ray& ray, float radius, float maxDistance, int layerMask, QueryTriggerInteraction triggers,
                  RaycastHit* hit);
  int OverlapSphere(const glm::vec3& center, float radius, int layerMask, QueryTriggerInteraction triggers,
                    std::vector<Collider*>& out, size_t limit);

  struct Impl;

 private:
  std::unique_ptr<Impl> _impl;
};

}  // namespace engine
