// Frame cost of a level-sized physics scene: six walking figures, two enemy figures, a rope holding a
// platform, a bomb and thirty static colliders. Each iteration runs one engine frame at 60 fps (update,
// ragdoll drive, physics steps, contact dispatch) and, in the same run, raw Bullet stepping the same
// bodies and joints with the same steps; the counters give both costs and their ratio.
#include <chrono>
#include <map>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include "engine/assets/Prefab.h"
#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/Scene.h"
#include "packages/ragdoll/UserControl.h"
#include "packages/rope/Rope.h"
#include "packages/rope/RopeAttachment.h"

namespace {

using namespace engine;
using Clock = std::chrono::steady_clock;

Node* StaticBox(const std::string& name, glm::vec3 pos, glm::vec3 size, int layer) {
  Node* n = Node::Create(name);
  n->SetLayer(layer);
  n->SetPosition(pos);
  n->AddComponent<BoxCollider>()->SetSize(size);
  return n;
}

void BuildLevel() {
  // Thirty static colliders: a long ground, steps, walls and ledges.
  StaticBox("Ground", {0, -0.5f, 0}, {60, 1, 6}, 31);
  for (int i = 0; i < 29; ++i) {
    float x = -28.0f + 2.0f * float(i);
    if (i % 3 == 0) StaticBox("Step" + std::to_string(i), {x, 0.1f, 2.5f}, {1.5f, 0.2f, 1}, 29);
    else if (i % 3 == 1) StaticBox("Wall" + std::to_string(i), {x, 1.0f, -2.8f}, {0.3f, 2, 0.4f}, 29);
    else StaticBox("Ledge" + std::to_string(i), {x, 3.0f, 0}, {1.2f, 0.2f, 1.2f}, 29);
  }
  // Six walking heroes and two enemies from the character template.
  for (int i = 0; i < 8; ++i) {
    Node* figure = InstantiatePath("Prefabs/Characters/Character");
    if (!figure) continue;
    figure->SetPosition({-12.0f + 3.0f * float(i), 0, 0});
    auto* control = figure->Find("Character Controller")->AddComponent<ragdoll::UserControl>();
    float dir = i < 6 ? 1.0f : -1.0f;
    control->state.move = {0.5f * dir, 0, 0};
    control->state.lookPos = {100.0f * dir, 0, 0};
  }
  // A rope holding a platform, and a bomb.
  Node* hook = StaticBox("Hook", {20, 8.25f, 0}, {1, 0.5f, 1}, 29);
  Node* platform = Node::Create("Hanging");
  platform->SetLayer(29);
  platform->SetPosition({20, 5.75f, 0});
  platform->AddComponent<BoxCollider>()->SetSize({2, 0.3f, 1});
  platform->AddComponent<Rigidbody>()->SetMass(3.0f);
  Node* ropeNode = Node::Create("Rope");
  ropeNode->SetActive(false);
  ropeNode->SetPosition({20, 8, 0});
  auto* rope = ropeNode->AddComponent<rope::Rope>();
  rope->EndPoint = {0, -2.1f, 0};
  rope->Segments = 10;
  for (auto [target, end] : {std::pair{hook, false}, std::pair{platform, true}}) {
    auto* a = ropeNode->AddComponent<rope::RopeAttachment>();
    a->SourceRope = rope;
    a->Target = target;
    a->AtEnd = end;
  }
  ropeNode->SetActive(true);
  Node* bomb = Node::Create("Bomb");
  bomb->SetLayer(25);
  bomb->SetPosition({16, 4, 0});
  bomb->AddComponent<SphereCollider>()->SetRadius(0.3f);
  bomb->AddComponent<Rigidbody>()->SetMass(2.0f);
}

// The same bodies in a bare Bullet world: shapes, masses, poses and joints read from the engine scene.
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

  btCollisionShape* ShapeOf(Collider* c) {
    ColliderShape s = c->Shape();
    glm::vec3 sc = glm::abs(c->node()->lossyScale());
    std::unique_ptr<btCollisionShape> leaf;
    if (s.kind == ColliderShape::Kind::Box) leaf = std::make_unique<btBoxShape>(btVector3(s.size.x * sc.x, s.size.y * sc.y, s.size.z * sc.z) * 0.5f);
    else if (s.kind == ColliderShape::Kind::Sphere) leaf = std::make_unique<btSphereShape>(s.radius);
    else leaf = std::make_unique<btCapsuleShape>(s.radius, std::max(0.0f, s.height - 2 * s.radius));
    auto compound = std::make_unique<btCompoundShape>();
    compound->addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(s.center.x, s.center.y, s.center.z)), leaf.get());
    shapes.push_back(std::move(leaf));
    btCollisionShape* out = compound.get();
    shapes.push_back(std::move(compound));
    return out;
  }

  explicit RawWorld(Engine& engine) {
    world.getSolverInfo().m_numIterations = 20;
    for (Node* root : engine.activeScene().GetRootGameObjects()) {
      for (Collider* c : root->GetComponentsInChildren<Collider>()) {
        Rigidbody* rb = c->GetComponent<Rigidbody>();
        float mass = rb && !rb->isKinematic() ? rb->mass() : 0.0f;
        btCollisionShape* shape = ShapeOf(c);
        btVector3 inertia(0, 0, 0);
        if (mass > 0) shape->calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
        glm::vec3 p = c->node()->position();
        glm::quat q = c->node()->rotation();
        info.m_startWorldTransform = btTransform(btQuaternion(q.x, q.y, q.z, q.w), btVector3(p.x, p.y, p.z));
        auto body = std::make_unique<btRigidBody>(info);
        if (rb && rb->isKinematic()) body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        world.addRigidBody(body.get());
        if (rb) byBody[rb] = body.get();
        bodies.push_back(std::move(body));
      }
    }
    for (Node* root : engine.activeScene().GetRootGameObjects()) {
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
  }
};

void PhysicsFrame(benchmark::State& state) {
  Engine engine;
  BuildLevel();
  engine.RunFrames(30);  // settle: bodies built, figures standing
  RawWorld raw(engine);
  double engineSeconds = 0.0, rawSeconds = 0.0;
  double accumulator = 0.0;
  const double frame = 1.0 / 60.0, step = 0.02;
  for (auto _ : state) {
    auto t0 = Clock::now();
    engine.RunFrames(1);
    auto t1 = Clock::now();
    accumulator += frame;
    while (accumulator >= step - 1e-9) {
      raw.world.stepSimulation(btScalar(step), 0, btScalar(step));
      accumulator -= step;
    }
    auto t2 = Clock::now();
    engineSeconds += std::chrono::duration<double>(t1 - t0).count();
    rawSeconds += std::chrono::duration<double>(t2 - t1).count();
  }
  double n = double(state.iterations());
  state.counters["engine_frame_us"] = engineSeconds / n * 1e6;
  state.counters["raw_bullet_us"] = rawSeconds / n * 1e6;
  state.counters["ratio"] = rawSeconds > 0 ? engineSeconds / rawSeconds : 0.0;
  state.counters["bodies"] = double(raw.bodies.size());
}
BENCHMARK(PhysicsFrame)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
