/*
 * Runs a whole engine over small scenes and checks what 2D physics hands back to components. Both
 * tests create an Engine, build nodes with colliders and a Rigidbody2D, let RunFor advance three
 * seconds, and then read positions, velocities and the callbacks gathered by Recorder2D. The first
 * scene covers solid contact, the second a trigger volume.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/physics2d/Collider2D.h"
#include "engine/physics2d/Rigidbody2D.h"

using namespace engine;

namespace {

class Recorder2D : public Behaviour {
 public:
  std::vector<Collision2D> enters;
  int triggerEnters = 0, triggerExits = 0;
  void OnCollisionEnter2D(const Collision2D& c) override { enters.push_back(c); }
  void OnTriggerEnter2D(Collider2D*) override { ++triggerEnters; }
  void OnTriggerExit2D(Collider2D*) override { ++triggerExits; }
};

TEST(Physics2DTest, BoxFallsOntoTheGroundAndReportsOneContact) {
  Engine engine;
  Node* ground = Node::Create("Ground");
  // Height 1 centred at -0.5 puts the ground's top at y = 0, so the box, half a unit from centre
  // to underside, rests at y = 0.5.
  ground->SetPosition({0, -0.5f, 3});
  ground->AddComponent<BoxCollider2D>()->SetSize({20, 1});
  Node* box = Node::Create("Box");
  box->SetPosition({0, 4, 3});
  box->AddComponent<BoxCollider2D>();
  auto* body = box->AddComponent<Rigidbody2D>();
  auto* rec = box->AddComponent<Recorder2D>();
  engine.RunFor(3.0);
  EXPECT_NEAR(box->position().y, 0.5f, 0.05f);
  EXPECT_FLOAT_EQ(box->position().z, 3.0f);  // the plane's depth is kept
  ASSERT_EQ(rec->enters.size(), 1u);
  // Here collider is the other party, the ground, while otherRigidbody is the box's own body.
  EXPECT_EQ(rec->enters[0].collider.Get(), ground->GetComponent<Collider2D>());
  EXPECT_EQ(rec->enters[0].otherRigidbody.Get(), body);
  ASSERT_GT(rec->enters[0].contactCount(), 0);
  EXPECT_GT(rec->enters[0].contacts[0].normal.y, 0.9f);
  EXPECT_LT(glm::length(body->velocity()), 0.05f);
}

TEST(Physics2DTest, TriggersReportEnterAndExitAndBodiesTakeVelocityMassAndCentre) {
  Engine engine;
  Node* zone = Node::Create("Zone");
  zone->AddComponent<BoxCollider2D>()->SetSize({2, 2});
  zone->GetComponent<Collider2D>()->SetIsTrigger(true);
  auto* rec = zone->AddComponent<Recorder2D>();
  Node* ball = Node::Create("Ball");
  ball->SetPosition({-5, 0, 0});
  ball->AddComponent<CircleCollider2D>()->SetRadius(0.25f);
  auto* body = ball->AddComponent<Rigidbody2D>();
  body->SetGravityScale(0.0f);
  body->SetVelocity({5, 0});
  body->SetCenterOfMass({0.1f, 0.2f});
  engine.RunFor(3.0);
  // At 5 units per second for 3 seconds the ball goes from -5 to about 10, right through the zone,
  // which spans -1 to 1.
  EXPECT_GT(ball->position().x, 5.0f);
  EXPECT_EQ(rec->triggerEnters, 1);
  EXPECT_EQ(rec->triggerExits, 1);
  EXPECT_NEAR(body->centerOfMass().x, 0.1f, 1e-4f);
  EXPECT_NEAR(body->centerOfMass().y, 0.2f, 1e-4f);
  EXPECT_NEAR(body->velocity().x, 5.0f, 1e-3f);
}

}  // namespace
