#pragma once
// Shared by the physics benchmarks: the densest shipped level played a little way in, and a bare Bullet
// world holding the same bodies.
#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WorldSettings.h"
#include "engine/scene/Scene.h"
#include "game/tools/LevelRunner.h"

namespace bench {

using namespace engine;

constexpr int DENSEST_LEVEL_INDEX = 21;  // Level22: the most bodies and joints of the shipped levels

// The same bodies in a bare Bullet world: one Bullet body per engine rigidbody (a plain shape for a single
// collider on the body's node, centred on it; a compound for several) and one per static collider, the
// same masses, character joints and continuous-collision settings. CopyState puts every body where the
// engine has it (pose, velocities, sleeping), so both step the same state.
struct RawWorld {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  std::vector<std::unique_ptr<btTypedConstraint>> joints;
  std::map<Rigidbody*, btRigidBody*> byBody;
  struct Mirrored {
    Ref<Rigidbody> rb;  // the engine may destroy it
    btRigidBody* body;
    glm::vec3 offset;  // the Bullet body's origin in its node's frame (a single collider's centre)
  };
  std::vector<Mirrored> mirrored;

  btCollisionShape* Keep(std::unique_ptr<btCollisionShape> shape) {
    btCollisionShape* out = shape.get();
    shapes.push_back(std::move(shape));
    return out;
  }
  btCollisionShape* LeafOf(Collider* c) {
    ColliderShape s = c->Shape();
    glm::vec3 sc = glm::abs(c->node()->lossyScale());
    float r = s.radius * std::max({sc.x, sc.y, sc.z});
    if (s.kind == ColliderShape::Kind::Box)
      return Keep(std::make_unique<btBoxShape>(btVector3(s.size.x * sc.x, s.size.y * sc.y, s.size.z * sc.z) * 0.5f));
    if (s.kind == ColliderShape::Kind::Sphere) return Keep(std::make_unique<btSphereShape>(r));
    if (s.kind == ColliderShape::Kind::Capsule) {
      // Along its axis, its radius scaled by the larger of the other two scales (as the engine does).
      int axis = std::clamp(s.direction, 0, 2);
      float across = std::max(sc[(axis + 1) % 3], sc[(axis + 2) % 3]);
      float radius = std::max(1e-4f, s.radius * across);
      float cylinder = std::max(0.0f, std::max(s.height * sc[axis], 2 * radius) - 2 * radius);
      if (axis == 0) return Keep(std::make_unique<btCapsuleShapeX>(radius, cylinder));
      if (axis == 2) return Keep(std::make_unique<btCapsuleShapeZ>(radius, cylinder));
      return Keep(std::make_unique<btCapsuleShape>(radius, cylinder));
    }
    return Keep(std::make_unique<btBoxShape>(btVector3(0.5f, 0.5f, 0.5f) * sc.x));  // meshes: a stand-in
  }
  // The shape of a body at `frame` made of `colliders`: one collider on the frame's node is the shape
  // itself, the body's origin at its centre (`offset`, in the node's frame).
  btCollisionShape* ShapeOf(Node* frame, const std::vector<Collider*>& colliders, glm::vec3* offset) {
    auto centre = [](Collider* c) { return c->Shape().center * glm::abs(c->node()->lossyScale()); };
    *offset = glm::vec3(0.0f);
    if (colliders.size() == 1 && colliders[0]->node() == frame) {
      *offset = centre(colliders[0]);
      return LeafOf(colliders[0]);
    }
    auto compound = std::make_unique<btCompoundShape>();
    glm::mat4 toFrame = glm::inverse(frame->localToWorldMatrix());
    for (Collider* c : colliders) {
      glm::vec3 p = glm::vec3(toFrame * glm::vec4(c->node()->TransformPoint(c->Shape().center), 1.0f));
      glm::quat q = glm::inverse(frame->rotation()) * c->node()->rotation();
      compound->addChildShape(btTransform(btQuaternion(q.x, q.y, q.z, q.w), btVector3(p.x, p.y, p.z)), LeafOf(c));
    }
    return Keep(std::move(compound));
  }
  void Add(Node* frame, Rigidbody* rb, const std::vector<Collider*>& colliders) {
    float mass = rb && !rb->isKinematic() ? rb->mass() : 0.0f;
    glm::vec3 offset;
    btCollisionShape* shape = ShapeOf(frame, colliders, &offset);
    btVector3 inertia(0, 0, 0);
    if (mass > 0) shape->calculateLocalInertia(mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
    glm::quat q = frame->rotation();
    glm::vec3 p = frame->position() + q * offset;
    info.m_startWorldTransform = btTransform(btQuaternion(q.x, q.y, q.z, q.w), btVector3(p.x, p.y, p.z));
    auto body = std::make_unique<btRigidBody>(info);
    if (rb && rb->isKinematic()) {
      body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
      body->setActivationState(DISABLE_DEACTIVATION);
    }
    if (mass > 0) {
      // Continuous collision as the engine sets it: from the shape's smallest extent.
      btVector3 lo, hi;
      shape->getAabb(btTransform::getIdentity(), lo, hi);
      btVector3 e = hi - lo;
      float smallest = std::min({e.x(), e.y(), e.z()});
      body->setCcdMotionThreshold(std::max(0.01f, smallest * 0.5f));
      body->setCcdSweptSphereRadius(std::max(0.005f, smallest * 0.2f));
    }
    // Bullet's own filtering by the project's layer matrix: a group bit per layer, the matrix row as mask.
    int group = 0, mask = 0;
    for (Collider* c : colliders) {
      int layer = c->node()->layer();
      group |= 1 << layer;
      mask |= int(matrix[layer]);
    }
    world.addRigidBody(body.get(), group, mask);
    if (rb) {
      byBody[rb] = body.get();
      mirrored.push_back({Ref<Rigidbody>(rb), body.get(), offset});
    }
    bodies.push_back(std::move(body));
  }

  std::array<uint32_t, 32> matrix{};

  // At Bullet's own settings but for the solver passes, or at every world setting the engine steps with.
  RawWorld(Engine& engine, int iterations, bool engineSettings = false) : matrix(engine.settings().layerCollisionMatrix) {
    if (engineSettings) ApplyWorldSettings(world, iterations);
    else world.getSolverInfo().m_numIterations = iterations;
    world.setGravity(btVector3(0, -9.81f, 0));
    std::map<Rigidbody*, std::vector<Collider*>> byOwner;
    std::vector<Rigidbody*> owners;
    std::vector<Collider*> statics;
    for (Scene* scene : {&engine.activeScene(), &engine.persistentScene()})
      for (Node* root : scene->GetRootGameObjects())
        for (Collider* c : root->GetComponentsInChildren<Collider>()) {
          if (!c->enabled() || !c->node()->activeInHierarchy() || c->isTrigger()) continue;
          Rigidbody* rb = c->GetComponentInParent<Rigidbody>();
          if (!rb) {
            statics.push_back(c);
            continue;
          }
          if (!byOwner.count(rb)) owners.push_back(rb);
          byOwner[rb].push_back(c);
        }
    for (Collider* c : statics) Add(c->node(), nullptr, {c});
    for (Rigidbody* rb : owners) Add(rb->node(), rb, byOwner[rb]);
    for (Scene* scene : {&engine.activeScene(), &engine.persistentScene()})
      for (Node* root : scene->GetRootGameObjects())
        for (CharacterJoint* j : root->GetComponentsInChildren<CharacterJoint>()) {
          btRigidBody* a = byBody.count(j->body()) ? byBody[j->body()] : nullptr;
          btRigidBody* b = j->connectedBody() && byBody.count(j->connectedBody()) ? byBody[j->connectedBody()] : nullptr;
          if (!a || !b) continue;
          glm::vec3 pivot = j->node()->TransformPoint(j->anchor());
          btVector3 pw(pivot.x, pivot.y, pivot.z);
          btTransform fa(btQuaternion::getIdentity(), a->getWorldTransform().inverse() * pw);
          btTransform fb(b->getWorldTransform().getBasis().inverse() * a->getWorldTransform().getBasis(),
                         b->getWorldTransform().inverse() * pw);
          std::unique_ptr<btTypedConstraint> c;
          if (j->isFree()) {
            c = std::make_unique<btPoint2PointConstraint>(*a, *b, fa.getOrigin(), fb.getOrigin());
          } else {
            auto ct = std::make_unique<btConeTwistConstraint>(*a, *b, fa, fb);
            ct->setLimit(glm::radians(j->swing2Limit()), glm::radians(j->swing1Limit()),
                         glm::radians(0.5f * (j->highTwistLimit() - j->lowTwistLimit())));
            c = std::move(ct);
          }
          world.addConstraint(c.get(), true);
          joints.push_back(std::move(c));
        }
  }

  // Every body where the engine has it now: pose, velocities and sleeping state.
  void CopyState() {
    for (auto& [ref, body, offset] : mirrored) {
      Rigidbody* rb = ref.Get();
      if (!rb) {
        // Gone in the engine (a figure blown apart): parked far away, asleep.
        body->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -1000, 0)));
        body->setActivationState(ISLAND_SLEEPING);
        continue;
      }
      Node* n = rb->node();
      glm::quat q = n->rotation();
      glm::vec3 p = n->position() + q * offset;
      btTransform pose(btQuaternion(q.x, q.y, q.z, q.w), btVector3(p.x, p.y, p.z));
      body->setWorldTransform(pose);
      body->setInterpolationWorldTransform(pose);  // no swept motion from the old pose
      if (body->getInvMass() > 0) {
        glm::vec3 v = rb->velocity(), w = rb->angularVelocity();
        body->setLinearVelocity(btVector3(v.x, v.y, v.z));
        body->setAngularVelocity(btVector3(w.x, w.y, w.z));
        body->setInterpolationLinearVelocity(btVector3(v.x, v.y, v.z));
        body->setInterpolationAngularVelocity(btVector3(w.x, w.y, w.z));
        if (rb->IsSleeping()) body->setActivationState(ISLAND_SLEEPING);
        else body->activate(true);
      }
    }
  }
};

// A booted game playing the densest level with its stored solution, ticked at 50 fps so that every frame
// holds exactly one fixed step. Restart begins the level again (a fresh scene).
struct DenseLevel {
  Engine engine;
  std::unique_ptr<ru::tovrik::game::tools::LevelRunner> runner;
  ru::tovrik::game::tools::LevelRunOptions options;
  bool ok = false;
  DenseLevel() {
    Log::SetConsoleEnabled(false);
    runner = std::make_unique<ru::tovrik::game::tools::LevelRunner>(engine);
    std::string error;
    if (!runner->Boot(error)) return;
    options.levelIndex = DENSEST_LEVEL_INDEX;
    options.fps = 50.0;
    options.timeLimit = 1000.0;
    if (auto script = ru::tovrik::game::tools::TapScript::LoadSolution("Level22", error)) options.script = *script;
    ok = Restart(25);
  }
  // Begins the level again and plays `frames` frames of it.
  bool Restart(int frames) {
    if (!runner->Begin(options)) return false;
    for (int i = 0; i < frames; ++i) runner->Step();
    return true;
  }
};

// One engine is alive at a time: every benchmark shares this one.
inline DenseLevel& Level() {
  static DenseLevel level;
  return level;
}

}  // namespace bench
