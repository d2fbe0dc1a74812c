#include <array>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/Collision.h"
#include "engine/physics/FixedJoint.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/SpringJoint.h"

using namespace engine;

namespace {

// Records the contact calls its node receives.
class ContactRecorder : public Behaviour {
 public:
  std::vector<Collision> enters, exits;
  std::vector<Ref<Collider>> triggerEnters, triggerExits;
  std::function<void(const Collision&)> onEnter;
  void OnCollisionEnter(const Collision& c) override {
    enters.push_back(c);
    if (onEnter) onEnter(c);
  }
  void OnCollisionExit(const Collision& c) override { exits.push_back(c); }
  void OnTriggerEnter(Collider* other) override { triggerEnters.push_back(other); }
  void OnTriggerExit(Collider* other) override { triggerExits.push_back(other); }
};

class PhysicsTest : public ::testing::Test {
 protected:
  Engine engine;

  Node* Box(const std::string& name, glm::vec3 pos, glm::vec3 size, bool dynamic, int layer = 0) {
    Node* n = Node::Create(name);
    n->SetLayer(layer);
    n->SetPosition(pos);
    n->AddComponent<BoxCollider>()->SetSize(size);
    if (dynamic) n->AddComponent<Rigidbody>();
    return n;
  }
  Node* Ball(const std::string& name, glm::vec3 pos, float radius, bool dynamic, int layer = 0) {
    Node* n = Node::Create(name);
    n->SetLayer(layer);
    n->SetPosition(pos);
    n->AddComponent<SphereCollider>()->SetRadius(radius);
    if (dynamic) n->AddComponent<Rigidbody>();
    return n;
  }
  Node* Floor(int layer = 0) { return Box("Floor", {0, -0.5f, 0}, {20, 1, 20}, false, layer); }
  PhysicsWorld& world() { return engine.Service<PhysicsWorld>(); }
};

TEST_F(PhysicsTest, BoxFallsAndLandsOnTheStaticFloor) {
  Node* floor = Floor();
  Node* box = Box("Box", {0, 5, 0}, {1, 1, 1}, true);
  auto* rec = box->AddComponent<ContactRecorder>();
  auto* floorRec = floor->AddComponent<ContactRecorder>();

  engine.RunFor(0.5);
  EXPECT_LT(box->position().y, 5.0f - 0.5f * 9.81f * 0.4f * 0.4f);  // it falls
  engine.RunFor(3.0);
  EXPECT_NEAR(box->position().y, 0.5f, 0.05f);
  EXPECT_LT(glm::length(box->GetComponent<Rigidbody>()->velocity()), 0.05f);

  ASSERT_EQ(rec->enters.size(), 1u);
  const Collision& c = rec->enters[0];
  EXPECT_EQ(c.collider.Get(), floor->GetComponent<Collider>());
  EXPECT_EQ(c.thisCollider.Get(), box->GetComponent<Collider>());
  EXPECT_EQ(c.rigidbody.Get(), nullptr);
  ASSERT_GT(c.contactCount(), 0);
  EXPECT_GT(c.GetContact(0).normal.y, 0.9f);  // from the floor toward the box
  EXPECT_NEAR(c.GetContact(0).point.y, 0.0f, 0.15f);
  EXPECT_GT(c.relativeVelocity.y, 5.0f);  // the floor approaches the falling box from below
  ASSERT_EQ(floorRec->enters.size(), 1u);
  EXPECT_EQ(floorRec->enters[0].rigidbody.Get(), box->GetComponent<Rigidbody>());
  EXPECT_LT(floorRec->enters[0].GetContact(0).normal.y, -0.9f);
  EXPECT_TRUE(rec->exits.empty());
}

// More touching pairs than the world keeps pooled: the extra manifolds and algorithms come from the heap
// and every box still lands, rests and reports its contact.
TEST_F(PhysicsTest, MoreContactPairsThanThePoolsHoldStillCollide) {
  Box("Floor", {0, -0.5f, 0}, {60, 1, 60}, false);
  const int side = 18;  // 324 boxes, each on the floor: above both pool sizes
  static_assert(side * side > PhysicsWorld::kManifoldPoolSize && side * side > PhysicsWorld::kAlgorithmPoolSize);
  std::vector<Node*> boxes;
  std::vector<ContactRecorder*> recorders;
  for (int i = 0; i < side * side; ++i) {
    boxes.push_back(Box("Box", {(i % side) * 2.0f - side, 1.0f, (i / side) * 2.0f - side}, {1, 1, 1}, true));
    recorders.push_back(boxes.back()->AddComponent<ContactRecorder>());
  }
  engine.RunFor(1.5);
  for (size_t i = 0; i < boxes.size(); ++i) {
    EXPECT_NEAR(boxes[i]->position().y, 0.5f, 0.05f) << "box " << i;
    EXPECT_EQ(recorders[i]->enters.size(), 1u) << "box " << i;
  }
}

TEST_F(PhysicsTest, ContactsReachTheRigidbodyNodeOfAChildCollider) {
  Floor();
  Node* body = Node::Create("Body");
  body->SetPosition({0, 3, 0});
  body->AddComponent<Rigidbody>();
  auto* bodyRec = body->AddComponent<ContactRecorder>();
  Node* part = Node::Create("Part", body);
  part->SetLocalPosition({0, -0.5f, 0});
  part->AddComponent<BoxCollider>()->SetSize({1, 0.2f, 1});
  auto* partRec = part->AddComponent<ContactRecorder>();
  engine.RunFor(2.0);
  EXPECT_NEAR(part->position().y, 0.1f, 0.05f);
  EXPECT_EQ(bodyRec->enters.size(), 1u);
  EXPECT_EQ(partRec->enters.size(), 1u);
  EXPECT_EQ(part->GetComponent<Collider>()->attachedRigidbody(), body->GetComponent<Rigidbody>());
}

TEST_F(PhysicsTest, TriggerReportsOneEnterAndOneExit) {
  Node* zone = Box("Zone", {0, 2, 0}, {4, 1, 4}, false);
  zone->GetComponent<Collider>()->SetIsTrigger(true);
  auto* zoneRec = zone->AddComponent<ContactRecorder>();
  Node* ball = Ball("Ball", {0, 5, 0}, 0.25f, true);
  auto* ballRec = ball->AddComponent<ContactRecorder>();
  engine.RunFor(1.5);
  EXPECT_LT(ball->position().y, 0.0f);  // a trigger stops nothing
  ASSERT_EQ(zoneRec->triggerEnters.size(), 1u);
  EXPECT_EQ(zoneRec->triggerEnters[0].Get(), ball->GetComponent<Collider>());
  EXPECT_EQ(zoneRec->triggerExits.size(), 1u);
  EXPECT_EQ(ballRec->triggerEnters.size(), 1u);
  EXPECT_TRUE(zoneRec->enters.empty());
  EXPECT_TRUE(ballRec->enters.empty());
}

TEST_F(PhysicsTest, LayersThatDoNotCollidePassThroughAndLayerChangesApply) {
  Floor(31);
  world().SetLayerCollision(12, 31, false);
  Node* ghost = Box("Ghost", {2, 2, 0}, {1, 1, 1}, true, 12);
  Node* solid = Box("Solid", {-2, 2, 0}, {1, 1, 1}, true, 0);
  engine.RunFor(2.0);
  EXPECT_LT(ghost->position().y, -2.0f);
  EXPECT_NEAR(solid->position().y, 0.5f, 0.05f);
  EXPECT_TRUE(Physics::GetIgnoreLayerCollision(12, 31));

  // Moving the resting box to the non-colliding layer drops it through the floor.
  solid->SetLayer(12);
  engine.RunFor(1.0);
  EXPECT_LT(solid->position().y, -1.0f);
}

TEST_F(PhysicsTest, IgnoredColliderPairsPassThrough) {
  Node* floor = Floor();
  Node* a = Box("A", {-2, 2, 0}, {1, 1, 1}, true);
  Node* b = Box("B", {2, 2, 0}, {1, 1, 1}, true);
  Physics::IgnoreCollision(a->GetComponent<Collider>(), floor->GetComponent<Collider>());
  EXPECT_TRUE(Physics::GetIgnoreCollision(floor->GetComponent<Collider>(), a->GetComponent<Collider>()));
  engine.RunFor(2.0);
  EXPECT_LT(a->position().y, -2.0f);
  EXPECT_NEAR(b->position().y, 0.5f, 0.05f);
}

TEST_F(PhysicsTest, AContactThatBeginsAndEndsWithinOneStepIsReported) {
  // A fast bouncing ball touches the wall for a single tick: the enter is seen and the exit follows.
  Box("Wall", {3, 0, 0}, {0.2f, 4, 4}, false)->GetComponent<Collider>()->SetBounciness(1.0f);
  Node* ball = Ball("Ball", {0, 0, 0}, 0.2f, true);
  ball->GetComponent<Collider>()->SetBounciness(1.0f);
  auto* body = ball->GetComponent<Rigidbody>();
  body->SetUseGravity(false);
  body->SetVelocity({30, 0, 0});
  auto* rec = ball->AddComponent<ContactRecorder>();
  engine.RunFor(0.5);
  ASSERT_EQ(rec->enters.size(), 1u);
  EXPECT_EQ(rec->exits.size(), 1u);
  EXPECT_LT(body->velocity().x, -10.0f);  // it bounced
  EXPECT_LT(rec->enters[0].GetContact(0).normal.x, -0.9f);
}

TEST_F(PhysicsTest, RaycastHonoursTheLayerMaskTriggersAndTheHitLimit) {
  for (int i = 0; i < 5; ++i) Box("Target" + std::to_string(i), {2.0f + 2.0f * float(i), 0, 0}, {1, 1, 1}, false, 0);
  Box("Puppet", {1, 0, 0}, {0.5f, 0.5f, 0.5f}, false, 9);
  Box("Zone", {0.5f, 0, 0}, {0.2f, 1, 1}, false, 0)->GetComponent<Collider>()->SetIsTrigger(true);

  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {1, 0, 0}, hit, Physics::Infinity, 1 << 0, QueryTriggerInteraction::Ignore));
  EXPECT_EQ(hit.node()->name, "Target0");
  EXPECT_NEAR(hit.distance, 1.5f, 1e-3f);
  EXPECT_NEAR(hit.normal.x, -1.0f, 1e-3f);
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {1, 0, 0}, hit, Physics::Infinity, 1 << 9));
  EXPECT_EQ(hit.node()->name, "Puppet");
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {1, 0, 0}, hit));
  EXPECT_EQ(hit.node()->name, "Zone");  // triggers are hit by default
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {1, 0, 0}, 1.0f, 1 << 0, QueryTriggerInteraction::Ignore));
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {-1, 0, 0}));

  EXPECT_EQ(Physics::RaycastAll({0, 0, 0}, {1, 0, 0}, Physics::Infinity, 1 << 0, QueryTriggerInteraction::Ignore).size(), 5u);
  std::array<RaycastHit, 3> buffer;
  int n = Physics::RaycastNonAlloc(Ray({0, 0, 0}, {1, 0, 0}), buffer, Physics::Infinity, 1 << 0,
                                   QueryTriggerInteraction::Ignore);
  ASSERT_EQ(n, 3);
  for (int i = 0; i < n; ++i) {
    ASSERT_TRUE(buffer[size_t(i)].collider);
    EXPECT_EQ(buffer[size_t(i)].node()->layer(), 0);
    EXPECT_EQ(buffer[size_t(i)].node()->name.rfind("Target", 0), 0u);
  }
  // A kept hit reads null once its collider is gone.
  DestroyImmediate(buffer[0].node());
  EXPECT_FALSE(buffer[0].collider);
}

// Every query sees a body where its node was moved after the last step, whatever kind of body it is
// (the step has not placed it there yet), and no longer where it was.
TEST(PhysicsQueries, EveryQuerySeesNodesMovedThisFrame) {
  enum class Kind { Static, Kinematic, Dynamic };
  for (Kind kind : {Kind::Static, Kind::Kinematic, Kind::Dynamic}) {
    SCOPED_TRACE(int(kind));
    Engine scene;
    Node* box = Node::Create("Box");
    box->AddComponent<BoxCollider>();
    if (kind != Kind::Static) {
      auto* rb = box->AddComponent<Rigidbody>();
      rb->SetIsKinematic(kind == Kind::Kinematic);
      rb->SetUseGravity(false);
    }
    scene.RunFrames(2);
    auto seen = [](float x) {
      RaycastHit hit;
      int found = Physics::Raycast({x, 5, 0}, {0, -1, 0}) ? 1 : 0;
      found += int(Physics::RaycastAll(Ray({x, 5, 0}, {0, -1, 0})).size());
      found += Physics::SphereCast({x, 5, 0}, 0.2f, {0, -1, 0}, hit) ? 1 : 0;
      found += int(Physics::OverlapSphere({x, 0, 0}, 0.2f).size());
      return found;
    };
    EXPECT_EQ(seen(0), 4);
    box->SetPosition({10, 0, 0});
    EXPECT_EQ(seen(0), 0);
    EXPECT_EQ(seen(10), 4);
  }
}

// Sphere casts against boxes are worked out exactly rather than by Bullet's iterative sweep; both must
// agree on hits, misses, normals and points from every side, across edges and corners, and for spheres
// that start in the box's margin or inside it. Bullet stops up to a millimetre short of the contact, so
// they may only disagree about a sweep that ends or grazes within that of the box.
TEST(PhysicsQueries, SphereCastsAgainstABoxAgreeWithBulletsSweep) {
  Engine scene;
  const glm::vec3 centre(0.3f, 1.0f, -0.2f);
  const glm::quat turn(glm::vec3(0.3f, 0.7f, -0.2f));
  Node* box = Node::Create("Box");
  box->SetPosition(centre);
  box->SetRotation(turn);
  box->AddComponent<BoxCollider>()->SetSize({2.0f, 1.0f, 0.6f});
  scene.RunFrames(2);
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher(&config);
  btDbvtBroadphase broadphase;
  btCollisionWorld bare(&dispatcher, &broadphase, &config);
  btBoxShape shape(btVector3(1.0f, 0.5f, 0.3f));
  btCollisionObject object;
  object.setCollisionShape(&shape);
  object.setWorldTransform(btTransform(btQuaternion(turn.x, turn.y, turn.z, turn.w), btVector3(centre.x, centre.y, centre.z)));
  bare.addCollisionObject(&object);

  std::mt19937 random(11);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  auto around = [&](float size) { return centre + glm::vec3(unit(random), unit(random), unit(random)) * size; };
  int hits = 0, touching = 0, borderline = 0;
  for (int i = 0; i < 3000; ++i) {
    SCOPED_TRACE(i);
    const glm::vec3 origin = around(i % 10 == 0 ? 1.1f : 2.5f);  // some start in or at the box
    const glm::vec3 dir = around(1.3f) - origin;
    const float radius = 0.3f + 0.25f * unit(random);
    const float length = glm::length(dir) * (1.0f + 0.6f * unit(random));
    RaycastHit hit;
    const bool ours = Physics::SphereCast(origin, radius, dir, hit, length);
    const glm::vec3 end = origin + glm::normalize(dir) * length;
    btSphereShape sphere(radius);
    const btTransform from(btQuaternion::getIdentity(), btVector3(origin.x, origin.y, origin.z));
    const btTransform to(btQuaternion::getIdentity(), btVector3(end.x, end.y, end.z));
    btCollisionWorld::ClosestConvexResultCallback theirs(from.getOrigin(), to.getOrigin());
    bare.convexSweepTest(&sphere, from, to, theirs);
    if (ours != theirs.hasHit()) {
      ++borderline;
      continue;
    }
    if (!ours) continue;
    const glm::vec3 theirPoint(theirs.m_hitPointWorld.x(), theirs.m_hitPointWorld.y(), theirs.m_hitPointWorld.z());
    const glm::vec3 theirNormal(theirs.m_hitNormalWorld.x(), theirs.m_hitNormalWorld.y(), theirs.m_hitNormalWorld.z());
    // Bullet ends its sweep within a millimetre of the box, measured along the normal; the point moves
    // with the sphere.
    const float approach = -glm::dot(glm::normalize(dir), hit.normal);
    if (theirs.m_closestHitFraction == 0.0f) {  // started touching: Bullet's points there are rough
      ++touching;
      EXPECT_LE(hit.distance * approach, 1.1e-3f);
      EXPECT_GT(glm::dot(hit.normal, theirNormal), 0.99f);
      continue;
    }
    ++hits;
    const float ahead = hit.distance - theirs.m_closestHitFraction * length;
    EXPECT_GE(ahead, -1e-4f);
    EXPECT_LE(ahead * approach, 1.1e-3f);
    EXPECT_LT(glm::length(hit.point - theirPoint), 2e-3f + ahead);
    EXPECT_GT(glm::dot(hit.normal, theirNormal), 0.999f);
  }
  EXPECT_GT(hits, 1000);
  EXPECT_GT(touching, 100);
  EXPECT_LE(borderline, 3);
}

// Queries skip their sync while nothing changed; every kind of change between two rays must still show.
TEST_F(PhysicsTest, RepeatedQueriesSeeMovesLayerChangesNewCollidersAndSteps) {
  Node* box = Box("Box", {0, 0, 0}, {1, 1, 1}, false);
  engine.RunFrames(2);
  auto down = [](float x, int mask = Physics::DefaultRaycastLayers) { return Physics::Raycast({x, 5, 0}, {0, -1, 0}, Physics::Infinity, mask); };
  EXPECT_TRUE(down(0));
  EXPECT_TRUE(down(0));  // nothing changed: same answer
  box->SetPosition({3, 0, 0});
  EXPECT_FALSE(down(0));
  EXPECT_TRUE(down(3));
  box->SetLayer(9);
  EXPECT_FALSE(down(3, 1 << 0));
  EXPECT_TRUE(down(3, 1 << 9));
  // Nodes without colliders move between most queries; a collider's layer or parent may change after.
  Node* holder = Node::Create("Holder");
  Node* held = Box("Held", {20, 0, 0}, {1, 1, 1}, false);
  held->SetParent(holder);
  engine.RunFrames(1);
  holder->SetLocalScale({1, 1, 1});
  EXPECT_TRUE(down(20));
  box->SetLayer(4);
  EXPECT_TRUE(down(3, 1 << 4));
  holder->SetPosition({-40, 0, 0});  // carries the held box from x = 20 to -20
  EXPECT_FALSE(down(20));
  EXPECT_TRUE(down(-20));
  box->SetLayer(9);
  Box("New", {-3, 0, 0}, {1, 1, 1}, false);
  EXPECT_TRUE(down(-3));
  box->GetComponent<BoxCollider>()->SetSize({8, 1, 1});
  EXPECT_TRUE(down(6, 1 << 9));  // a resized collider
  Node* ball = Ball("Ball", {10, 2, 0}, 0.5f, true);
  engine.RunFrames(1);
  EXPECT_TRUE(down(10));
  engine.RunFor(1.0);  // nothing under it: the steps move it down, the next ray sees where they left it
  EXPECT_LT(ball->position().y, 0.0f);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({10, 50, 0}, {0, -1, 0}, hit));
  EXPECT_NEAR(hit.point.y, ball->position().y + 0.5f, 0.05f);
}

// Bodies, joints and compound children are ordered by creation, not by address: the same scene built in
// a process whose allocations differ plays out exactly the same.
TEST(PhysicsDeterminism, TheSameSceneEndsTheSameWhateverElseWasAllocated) {
  auto play = [](size_t padding) {
    Engine engine;
    std::vector<std::unique_ptr<char[]>> junk;
    Node* floor = Node::Create("Floor");
    floor->SetPosition({0, -0.5f, 0});
    floor->AddComponent<BoxCollider>()->SetSize({20, 1, 20});
    std::vector<Node*> boxes;
    Rigidbody* previous = nullptr;
    for (int i = 0; i < 12; ++i) {
      junk.emplace_back(new char[padding * size_t(i % 5 + 1) + 1]);  // moves the next objects' addresses
      Node* n = Node::Create("Box" + std::to_string(i));
      n->SetPosition({0.3f * float(i % 3), 0.6f + 1.05f * float(i), 0.2f * float(i % 2)});
      n->AddComponent<BoxCollider>();
      auto* rb = n->AddComponent<Rigidbody>();
      if (previous && i % 4 != 0) {
        auto* joint = n->AddComponent<CharacterJoint>();
        joint->SetConnectedBody(previous);
      }
      previous = rb;
      boxes.push_back(n);
    }
    engine.RunFor(3.0);
    std::vector<float> out;
    for (Node* n : boxes)
      for (int k = 0; k < 3; ++k) out.push_back(n->position()[k]);
    return out;
  };
  auto first = play(1);
  EXPECT_EQ(play(1), first);
  EXPECT_EQ(play(4099), first);
  EXPECT_EQ(play(70001), first);
}

// Queries read the world but never write what the step sees: the same scene, with every kind of query
// between the moves of its platform, a teleport and a spawn, ends bit-identical to the one without.
TEST(PhysicsDeterminism, QueriesBetweenStepsDoNotChangeTheOutcome) {
  auto play = [](bool query) {
    Engine engine;
    Node* floor = Node::Create("Floor");
    floor->SetPosition({0, -0.5f, 0});
    floor->AddComponent<BoxCollider>()->SetSize({20, 1, 20});
    Node* platform = Node::Create("Platform");
    platform->AddComponent<BoxCollider>()->SetSize({4, 0.5f, 4});
    platform->AddComponent<Rigidbody>()->SetIsKinematic(true);
    std::vector<Node*> bodies;
    for (int i = 0; i < 10; ++i) {
      Node* n = Node::Create("Box" + std::to_string(i));
      n->SetPosition({0.4f * float(i % 3) - 0.4f, 1.0f + 0.9f * float(i), 0.3f * float(i % 2)});
      if (i % 2) n->AddComponent<SphereCollider>()->SetRadius(0.4f);
      else n->AddComponent<BoxCollider>()->SetSize({0.8f, 0.8f, 0.8f});
      n->AddComponent<Rigidbody>();
      bodies.push_back(n);
    }
    auto queries = [&] {
      if (!query) return;
      RaycastHit hit;
      for (float x = -3; x <= 3; x += 0.5f) Physics::Raycast({x, 20, 0.1f}, {0, -1, 0}, hit);
      Physics::RaycastAll(Ray({-5, 1, 0}, {1, 0, 0}));
      Physics::SphereCast({0, 20, 0}, 0.3f, {0, -1, 0}, hit);
      Physics::OverlapSphere({0, 1, 0}, 2.0f);
      bodies[3]->GetComponent<Collider>()->attachedRigidbody();
    };
    for (int frame = 0; frame < 150; ++frame) {
      float t = float(frame) / 60.0f;
      // The platform moves twice a frame (as a tween and a later script may), a query in between.
      platform->SetPosition({std::sin(t * 2.0f) * 1.5f, 0.25f + 0.2f * t, 0});
      queries();
      platform->SetPosition({std::sin(t * 2.0f + 0.05f) * 1.5f, 0.25f + 0.2f * t, 0});
      if (frame == 40) {
        bodies[0]->SetPosition({2, 4, 0});  // a teleport through the node
        queries();
        bodies[0]->SetPosition({1.5f, 4, 0});
      }
      if (frame == 60) {
        Node* late = Node::Create("Late");
        late->SetPosition({-1, 6, 0});
        late->AddComponent<BoxCollider>();
        late->AddComponent<Rigidbody>();
        queries();
        late->SetPosition({-0.5f, 6, 0});
        bodies.push_back(late);
      }
      if (frame == 80) {
        bodies[5]->SetLayer(3);
        queries();
        bodies[5]->SetLayer(0);
      }
      queries();
      engine.RunFrames(1);
    }
    std::vector<float> out;
    for (Node* n : bodies)
      for (int k = 0; k < 3; ++k) out.push_back(n->position()[k]);
    return out;
  };
  auto quiet = play(false);
  EXPECT_EQ(play(true), quiet);
}

TEST_F(PhysicsTest, OverlapSphereFindsCollidersInRadiusOnTheMask) {
  Box("Near", {1, 0, 0}, {1, 1, 1}, false, 0);
  Ball("Touching", {0, 2.4f, 0}, 0.5f, false, 0);
  Box("Far", {5, 0, 0}, {1, 1, 1}, false, 0);
  Box("OtherLayer", {-1, 0, 0}, {1, 1, 1}, false, 9);
  auto names = [](const std::vector<Collider*>& cs) {
    std::vector<std::string> out;
    for (auto* c : cs) out.push_back(c->node()->name);
    std::sort(out.begin(), out.end());
    return out;
  };
  EXPECT_EQ(names(Physics::OverlapSphere({0, 0, 0}, 2.0f, 1 << 0)), (std::vector<std::string>{"Near", "Touching"}));
  EXPECT_EQ(names(Physics::OverlapSphere({0, 0, 0}, 2.0f)), (std::vector<std::string>{"Near", "OtherLayer", "Touching"}));
  EXPECT_TRUE(Physics::OverlapSphere({0, -10, 0}, 2.0f).empty());
}

TEST_F(PhysicsTest, ExplosionPushesBodiesWithinItsRadiusOnly) {
  std::vector<Node*> balls;
  for (float x : {2.0f, 5.0f, 12.0f}) {
    Node* b = Ball("Ball" + std::to_string(int(x)), {x, 0, 0}, 0.5f, true);
    b->GetComponent<Rigidbody>()->SetUseGravity(false);
    balls.push_back(b);
  }
  engine.RunFrames(1);
  for (Node* b : balls) b->GetComponent<Rigidbody>()->AddExplosionForce(10.0f, {0, 0, 0}, 10.0f, 0.0f, ForceMode::Impulse);
  engine.RunFrames(2);
  glm::vec3 near = balls[0]->GetComponent<Rigidbody>()->velocity();
  glm::vec3 mid = balls[1]->GetComponent<Rigidbody>()->velocity();
  glm::vec3 far = balls[2]->GetComponent<Rigidbody>()->velocity();
  EXPECT_NEAR(near.x, 10.0f * (1.0f - 1.5f / 10.0f), 0.1f);  // measured to the closest surface point
  EXPECT_NEAR(mid.x, 10.0f * (1.0f - 4.5f / 10.0f), 0.1f);
  EXPECT_EQ(far, glm::vec3(0.0f));
  EXPECT_NEAR(near.y, 0.0f, 1e-3f);
}

// Every force mode through the centre, as a torque and at a point, on a 2 kg unit cube (inertia 1/3 about
// each axis) over one 0.1 s step: Force and Acceleration act over the step, Impulse and VelocityChange at
// once; Acceleration and VelocityChange ignore the mass (and the inertia, for a torque).
TEST_F(PhysicsTest, ForceModesChangeVelocitiesByTheirRule) {
  const float m = 2.0f, inertia = 1.0f / 3.0f, dt = 0.1f;
  struct Case {
    ForceMode mode;
    float linear;   // velocity change per unit of force
    float angular;  // angular velocity change per unit of torque
  };
  const Case cases[] = {
      {ForceMode::Force, dt / m, dt / inertia},
      {ForceMode::Acceleration, dt, dt},
      {ForceMode::Impulse, 1.0f / m, 1.0f / inertia},
      {ForceMode::VelocityChange, 1.0f, 1.0f},
  };
  struct Bodies {
    Rigidbody *central, *torque, *atPoint;
  };
  std::vector<Bodies> bodies;
  auto cube = [&](float x) {
    auto* body = Box("Cube", {x, 0, 0}, {1, 1, 1}, true)->GetComponent<Rigidbody>();
    body->SetMass(m);
    body->SetUseGravity(false);
    body->SetAngularDrag(0.0f);
    return body;
  };
  for (size_t i = 0; i < std::size(cases); ++i)
    bodies.push_back({cube(i * 10.0f), cube(i * 10.0f + 3), cube(i * 10.0f + 6)});
  engine.RunFrames(1);
  for (size_t i = 0; i < std::size(cases); ++i) {
    bodies[i].central->AddForce({1, 0, 0}, cases[i].mode);
    bodies[i].torque->AddTorque({0, 0, 1}, cases[i].mode);
    // Pushed along x one unit above its centre: the same velocity change as through the centre, and a
    // spin about -z by the arm times the equivalent impulse (linear change times mass) over the inertia.
    bodies[i].atPoint->AddForceAtPosition({1, 0, 0}, bodies[i].atPoint->worldCenterOfMass() + glm::vec3(0, 1, 0),
                                          cases[i].mode);
  }
  world().Step(dt);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(int(cases[i].mode));
    const float linear = cases[i].linear;
    EXPECT_NEAR(bodies[i].central->velocity().x, linear, 1e-4f * linear);
    EXPECT_NEAR(glm::length(bodies[i].central->angularVelocity()), 0.0f, 1e-6f);
    EXPECT_NEAR(bodies[i].torque->angularVelocity().z, cases[i].angular, 1e-4f * cases[i].angular);
    EXPECT_NEAR(glm::length(bodies[i].torque->velocity()), 0.0f, 1e-6f);
    EXPECT_NEAR(bodies[i].atPoint->velocity().x, linear, 1e-4f * linear);
    const float spin = -linear * m / inertia;
    EXPECT_NEAR(bodies[i].atPoint->angularVelocity().z, spin, 1e-4f * -spin);
  }
}

TEST_F(PhysicsTest, AKinematicPlatformMovedThroughItsNodeCarriesABox) {
  Node* platform = Box("Platform", {0, 0, 0}, {4, 0.5f, 4}, true);
  platform->GetComponent<Rigidbody>()->SetIsKinematic(true);
  Node* box = Box("Box", {0, 0.75f, 0}, {1, 1, 1}, true);
  box->GetComponent<Collider>()->SetFriction(1.0f);
  platform->GetComponent<Collider>()->SetFriction(1.0f);
  engine.RunFor(0.5);
  for (int frame = 0; frame < 120; ++frame) {  // 1 m/s along x and 0.5 m/s up, like a tween
    platform->SetPosition(platform->position() + glm::vec3(1.0f / 60.0f, 0.5f / 60.0f, 0));
    engine.RunFrames(1);
  }
  EXPECT_NEAR(platform->position().x, 2.0f, 1e-3f);
  EXPECT_NEAR(box->position().x, 2.0f, 0.3f);
  EXPECT_NEAR(box->position().y, platform->position().y + 0.75f, 0.1f);
}

TEST_F(PhysicsTest, AStaticColliderMovedByItsNodePushesLikeAKinematicBody) {
  Node* pusher = Box("Pusher", {-2, 0.5f, 0}, {1, 1, 1}, false);
  Floor();
  Node* box = Box("Box", {0, 0.5f, 0}, {1, 1, 1}, true);
  engine.RunFor(0.3);
  for (int frame = 0; frame < 60; ++frame) {
    pusher->SetPosition(pusher->position() + glm::vec3(2.0f / 60.0f, 0, 0));
    engine.RunFrames(1);
  }
  EXPECT_GT(box->position().x, 0.8f);
}

TEST_F(PhysicsTest, MovingADynamicBodysNodeTeleportsIt) {
  Node* box = Box("Box", {0, 10, 0}, {1, 1, 1}, true);
  engine.RunFor(0.5);
  glm::vec3 v = box->GetComponent<Rigidbody>()->velocity();
  box->SetPosition({5, 20, 0});
  engine.RunFrames(3);
  EXPECT_NEAR(box->position().x, 5.0f, 1e-3f);
  EXPECT_GT(box->position().y, 19.5f);
  EXPECT_LT(box->GetComponent<Rigidbody>()->velocity().y, v.y);  // velocity kept and still growing
}

// A resting box lifted clear of the floor by its node keeps no contact from before: it is not pushed and
// its contact ends. Two pairs: plain shapes, and a compound (two colliders) on a plain floor.
TEST_F(PhysicsTest, ABodyLiftedClearOfTheFloorKeepsNoOldContact) {
  Floor();
  Node* plain = Box("Plain", {-3, 0.5f, 0}, {1, 1, 1}, true);
  Node* compound = Box("Compound", {3, 0.5f, 0}, {1, 1, 1}, true);
  Node* part = Node::Create("Part", compound);
  part->SetLocalPosition({0, 0.3f, 0});
  part->AddComponent<BoxCollider>()->SetSize({0.5f, 0.5f, 0.5f});
  engine.RunFor(1.0);
  for (Node* n : {plain, compound}) {
    SCOPED_TRACE(n->name);
    auto* rb = n->GetComponent<Rigidbody>();
    auto* contacts = n->AddComponent<ContactRecorder>();
    rb->SetUseGravity(false);
    n->SetPosition(n->position() + glm::vec3(0, 0.3f, 0));
    engine.RunFrames(3);
    EXPECT_LT(glm::length(rb->velocity()), 1e-3f);
    EXPECT_EQ(contacts->exits.size(), 1u);
  }
}

// A body at rest falls asleep and is kept out of the bounds updates, yet whatever wakes or moves it
// acts as on a body awake: a ball dropped on it, a force, its node moved, a collider on a child moved.
TEST(PhysicsSleep, ASleepingBodyIsWokenAndFoundWhereItIsNow) {
  enum class Wake { Ball, Force, Node, Part };
  auto Box = [](const char* name, glm::vec3 pos, glm::vec3 size, bool dynamic) {
    Node* n = Node::Create(name);
    n->SetPosition(pos);
    n->AddComponent<BoxCollider>()->SetSize(size);
    if (dynamic) n->AddComponent<Rigidbody>();
    return n;
  };
  for (Wake wake : {Wake::Ball, Wake::Force, Wake::Node, Wake::Part}) {
    SCOPED_TRACE(int(wake));
    Engine local;
    Box("Floor", {0, -0.5f, 0}, {20, 1, 20}, false);
    Node* box = Box("Box", {0, 0.5f, 0}, {1, 1, 1}, true);
    Node* part = Node::Create("Part", box);
    part->SetLocalPosition({0, 0.25f, 0});
    part->AddComponent<BoxCollider>()->SetSize({0.5f, 0.5f, 0.5f});
    auto* rb = box->GetComponent<Rigidbody>();
    local.RunFor(3.0);
    ASSERT_TRUE(rb->IsSleeping());
    glm::vec3 rest = box->position();
    RaycastHit hit;
    switch (wake) {
      case Wake::Ball:
        Box("Ball", {0.3f, 3, 0}, {0.6f, 0.6f, 0.6f}, true)->GetComponent<Rigidbody>()->SetMass(5.0f);
        local.RunFor(1.0);
        EXPECT_GT(glm::length(box->position() - rest), 0.01f);
        break;
      case Wake::Force:
        rb->AddForce({0, 0, 3}, ForceMode::VelocityChange);
        local.RunFor(0.5);
        EXPECT_GT(box->position().z, rest.z + 0.3f);
        break;
      case Wake::Node:
        box->SetPosition({4, 0.5f, 0});
        local.RunFrames(2);
        ASSERT_TRUE(Physics::Raycast({4, 5, 0}, {0, -1, 0}, hit, 10.0f));
        EXPECT_EQ(hit.collider->node()->root(), box);
        break;
      case Wake::Part:
        part->SetLocalPosition({3, 0.25f, 0});
        local.RunFrames(2);
        ASSERT_TRUE(Physics::Raycast({3, 5, 0}, {0, -1, 0}, hit, 10.0f));
        EXPECT_EQ(hit.collider->node(), part);
        break;
    }
  }
}

TEST_F(PhysicsTest, HingeLimitsHoldTheBar) {
  // A bar hinged at its left end about z starts horizontal; gravity swings it down to the -45 degree limit.
  Node* bar = Box("Bar", {1, 5, 0}, {2, 0.2f, 0.2f}, true);
  auto* hinge = bar->AddComponent<HingeJoint>();
  hinge->SetAnchor({-1, 0, 0});
  hinge->SetAxis({0, 0, 1});
  hinge->SetUseLimits(true);
  hinge->SetLimits({-45.0f, 45.0f});
  engine.RunFor(3.0);
  glm::vec3 tip = bar->TransformPoint({1, 0, 0});
  glm::vec3 pivot = bar->TransformPoint({-1, 0, 0});
  EXPECT_NEAR(pivot.x, 0.0f, 0.05f);
  EXPECT_NEAR(pivot.y, 5.0f, 0.05f);
  float angle = glm::degrees(std::atan2(tip.y - pivot.y, tip.x - pivot.x));
  EXPECT_NEAR(angle, -45.0f, 4.0f);
  EXPECT_NEAR(hinge->angle(), -45.0f, 4.0f);
}

TEST_F(PhysicsTest, CharacterJointKeepsTheSwingInsideItsCone) {
  Node* anchor = Box("Anchor", {0, 5, 0}, {0.2f, 0.2f, 0.2f}, true);
  anchor->GetComponent<Rigidbody>()->SetIsKinematic(true);
  Node* limb = Node::Create("Limb");
  limb->SetPosition({0, 4, 0});
  auto* capsule = limb->AddComponent<CapsuleCollider>();
  capsule->SetRadius(0.1f);
  capsule->SetHeight(2.0f);
  auto* body = limb->AddComponent<Rigidbody>();
  auto* joint = limb->AddComponent<CharacterJoint>();
  joint->SetConnectedBody(anchor->GetComponent<Rigidbody>());
  joint->SetAnchor({0, 1, 0});
  joint->SetAxis({0, -1, 0});
  joint->SetSwingAxis({1, 0, 0});
  joint->SetSwingLimits(30.0f, 30.0f);
  joint->SetTwistLimits(-10.0f, 10.0f);
  engine.RunFrames(2);
  body->AddForceAtPosition({6, 0, 0}, limb->TransformPoint({0, -1, 0}), ForceMode::Impulse);
  float worst = 0.0f;
  for (int i = 0; i < 120; ++i) {
    engine.RunFrames(1);
    glm::vec3 down = glm::normalize(limb->TransformDirection({0, -1, 0}));
    worst = std::max(worst, glm::degrees(std::acos(std::clamp(-down.y, -1.0f, 1.0f))));
  }
  EXPECT_GT(worst, 15.0f);  // it did swing
  EXPECT_LT(worst, 40.0f);  // but not past the cone (a little softness allowed)
  EXPECT_NEAR(glm::length(limb->TransformPoint({0, 1, 0}) - glm::vec3(0, 5, 0)), 0.0f, 0.05f);
}

TEST_F(PhysicsTest, SpringJointHoldsABodyAtItsStretch) {
  Node* weight = Ball("Weight", {0, 5, 0}, 0.2f, true);
  auto* spring = weight->AddComponent<SpringJoint>();
  spring->SetSpring(100.0f);
  spring->SetDamper(5.0f);
  spring->SetTolerance(0.0f);
  engine.RunFor(4.0);
  EXPECT_NEAR(weight->position().y, 5.0f - 9.81f / 100.0f, 0.02f);  // m g / k below the anchor
  EXPECT_NEAR(glm::length(spring->currentForce()), 9.81f, 0.3f);
}

TEST_F(PhysicsTest, BrokenJointIsRemovedAndReported) {
  Node* box = Box("Box", {0, 5, 0}, {1, 1, 1}, true);
  box->GetComponent<Rigidbody>()->SetMass(10.0f);
  auto* joint = box->AddComponent<FixedJoint>();
  joint->SetBreakForce(50.0f);  // holds 10 kg? no: gravity needs ~98 N
  int breaks = 0;
  joint->OnBreak.Add([&](float) { ++breaks; });
  Ref<Joint> ref(joint);
  engine.RunFor(1.0);
  EXPECT_EQ(breaks, 1);
  EXPECT_FALSE(ref);
  EXPECT_LT(box->position().y, 4.0f);

  Node* held = Box("Held", {3, 5, 0}, {1, 1, 1}, true);
  held->AddComponent<FixedJoint>();
  engine.RunFor(1.0);
  EXPECT_NEAR(held->position().y, 5.0f, 0.02f);
}

TEST_F(PhysicsTest, CallbacksMayDestroyCollidersAndBodies) {
  Floor();
  Node* box = Box("Box", {0, 2, 0}, {1, 1, 1}, true);
  Node* other = Box("Other", {0.2f, 4, 0}, {1, 1, 1}, true);
  auto* rec = box->AddComponent<ContactRecorder>();
  rec->onEnter = [&](const Collision& c) {
    if (c.collider->node() == other) DestroyImmediate(other);
    else DestroyImmediate(c.collider.Get());
    DestroyImmediate(box->GetComponent<Rigidbody>());
  };
  engine.RunFor(2.0);
  EXPECT_GE(rec->enters.size(), 1u);
  EXPECT_GT(box->position().y, 0.0f);  // its collider stays, now static
}

TEST_F(PhysicsTest, MeshColliderFromAPrimitiveHoldsABox) {
  Node* ground = Node::Create("Ground");
  ground->SetLocalScale({4, 1, 4});
  auto* mc = ground->AddComponent<MeshCollider>();
  mc->SetPrimitive("Plane");
  Node* box = Box("Box", {0, 2, 0}, {1, 1, 1}, true);
  engine.RunFor(2.0);
  EXPECT_NEAR(box->position().y, 0.5f, 0.06f);
}

// A body's shape is its one collider, or a compound when the collider sits off the body's frame or
// there are several; either way it rests, is hit and reports contacts where its colliders are, and
// switches form when colliders come and go.
TEST(PhysicsShapes, BodiesRestAndAreHitWhereTheirCollidersAre) {
  struct Case {
    const char* name;
    glm::vec3 center;     // of the box collider
    bool onChild;         // the collider on a child node of the body
    bool comAtNode;       // the centre of mass set to the node's origin (else the collider's centre)
    float restY;          // the body node's height at rest
  };
  for (const Case& c : {Case{"on its node", {0, 0, 0}, false, false, 0.5f},
                        Case{"off centre", {0, 1, 0}, false, false, -0.5f},
                        Case{"off the centre of mass", {0, 1, 0}, false, true, -0.5f},
                        Case{"on a child node", {0, 0, 0}, true, false, 0.5f}}) {
    SCOPED_TRACE(c.name);
    Engine scene;
    Node* floor = Node::Create("Floor");
    floor->SetPosition({0, -0.5f, 0});
    floor->AddComponent<BoxCollider>()->SetSize({20, 1, 20});
    Node* body = Node::Create("Body");
    body->SetPosition({0, 3, 0});
    Node* holder = c.onChild ? Node::Create("Part", body) : body;
    auto* box = holder->AddComponent<BoxCollider>();
    box->SetCenter(c.center);
    auto* rb = body->AddComponent<Rigidbody>();
    if (c.comAtNode) rb->SetCenterOfMass({0, 0, 0});
    auto* contacts = holder->AddComponent<ContactRecorder>();
    scene.RunFor(2.0);
    EXPECT_NEAR(body->position().y, c.restY, 0.03f);
    EXPECT_NEAR(glm::degrees(glm::angle(body->rotation())), 0.0f, 1.0f);  // the centre of mass is the box's
    ASSERT_EQ(contacts->enters.size(), 1u);
    EXPECT_EQ(contacts->enters[0].thisCollider.Get(), box);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider.Get(), box);
    EXPECT_NEAR(hit.point.y, 1.0f, 0.03f);

    // A second collider makes a compound; removing it again gives the single shape back.
    Node* top = Node::Create("Top", body);
    top->SetLocalPosition(glm::vec3(0, 0.75f, 0) + c.center);
    auto* cap = top->AddComponent<BoxCollider>();
    cap->SetSize({0.5f, 0.5f, 0.5f});
    scene.RunFor(0.5);
    ASSERT_TRUE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider.Get(), cap);
    EXPECT_NEAR(hit.point.y, 1.5f, 0.05f);
    EXPECT_EQ(cap->attachedRigidbody(), rb);
    DestroyImmediate(cap);
    scene.RunFor(0.5);
    ASSERT_TRUE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider.Get(), box);
    EXPECT_NEAR(body->position().y, c.restY, 0.05f);
  }
}

// The centre of mass read before the step that builds the body already counts a collider added this
// frame (reads apply nothing, so they work it out from what is pending).
TEST(PhysicsShapes, TheCentreOfMassCountsCollidersAddedThisFrame) {
  Engine scene;
  Node* body = Node::Create("Body");
  body->SetPosition({1, 0, 0});
  body->AddComponent<BoxCollider>();
  auto* rb = body->AddComponent<Rigidbody>();
  scene.RunFrames(1);
  EXPECT_NEAR(glm::length(rb->worldCenterOfMass() - body->position()), 0.0f, 1e-4f);
  Node* top = Node::Create("Top", body);
  top->SetLocalPosition({0, 2, 0});
  top->AddComponent<BoxCollider>();
  EXPECT_NEAR(glm::length(rb->worldCenterOfMass() - (body->position() + glm::vec3(0, 1, 0))), 0.0f, 1e-4f);
  EXPECT_NEAR(glm::length(rb->centerOfMass() - glm::vec3(0, 1, 0)), 0.0f, 1e-4f);
}

// The same sphere spins alike whether its shape is the collider itself or a compound around it (a body
// does not change its inertia when its shape changes form).
TEST(PhysicsShapes, ABodyKeepsItsInertiaInEitherForm) {
  auto spin = [](bool onChild) {
    Engine scene;
    Node* body = Node::Create("Ball");
    Node* holder = onChild ? Node::Create("Part", body) : body;
    holder->AddComponent<SphereCollider>()->SetRadius(0.5f);
    auto* rb = body->AddComponent<Rigidbody>();
    rb->SetUseGravity(false);
    rb->SetAngularDrag(0.0f);
    scene.RunFrames(1);
    rb->AddTorque({0, 1, 0}, ForceMode::Impulse);
    scene.RunFrames(1);
    return rb->angularVelocity().y;
  };
  float single = spin(false);
  EXPECT_GT(single, 0.1f);
  EXPECT_NEAR(spin(true), single, 1e-4f);
}

// The physics step follows the scaled fixed step: none at time scale 0, smooth slow motion otherwise.
TEST(PhysicsStep, FollowsTheTimeScale) {
  struct Case {
    float timeScale;
    float fixedStep;
  };
  for (Case c : {Case{0.0f, 0.02f}, Case{0.0f, 0.0f}, Case{0.05f, 0.001f}, Case{0.25f, 0.02f}, Case{1.0f, 0.02f}}) {
    Engine local;
    Node* ball = Node::Create("Ball");
    ball->SetPosition({0, 100, 0});
    ball->AddComponent<SphereCollider>();
    ball->AddComponent<Rigidbody>();
    local.RunFrames(1);  // the body enters the world
    Time::SetTimeScale(c.timeScale);
    Time::SetFixedDeltaTime(c.fixedStep);
    auto& w = local.Service<PhysicsWorld>();
    uint64_t before = w.stepCount();
    double gameBefore = Time::timeAsDouble();
    float yBefore = ball->position().y;
    local.RunFor(1.0);
    double game = Time::timeAsDouble() - gameBefore;
    SCOPED_TRACE(c.timeScale);
    if (c.timeScale == 0.0f) {
      EXPECT_EQ(w.stepCount(), before);
      EXPECT_EQ(ball->position().y, yBefore);
      continue;
    }
    EXPECT_GT(w.stepCount() - before, 10u);
    float expected = 0.5f * 9.81f * float(game * game);
    EXPECT_NEAR(yBefore - ball->position().y, expected, 0.25f * expected + 0.02f);
  }
}

}  // namespace
