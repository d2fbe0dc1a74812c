// The small 2D components: velocity-driven look and squash, centre of mass, the motor and its input, proxies.
#include <gtest/gtest.h>

#include "engine/core/Node.h"
#include "engine/input/Input.h"
#include "engine/physics2d/Collider2D.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "game/core/CharacterMotor.h"
#include "game/core/PlayerInput.h"
#include "game/core/utils/CenterOfMassHelper2D.h"
#include "game/core/utils/ColliderProxy2D.h"
#include "game/core/utils/LookAlongVelocity.h"
#include "game/core/utils/MathUtils.h"
#include "game/core/utils/ScaleByVelocity.h"
#include "tests/support/TestSupport.h"

using namespace ru::tovrik::game;

// Puts each small 2D component on a node with a body, sets a velocity or an input, runs some
// frames and reads the result from the node or the body. Body() makes a body without gravity, so
// its velocity changes only through the test or the component. The contact test adds its own body
// instead, because there the ball has to fall.
class Physics2DComponentsTest : public tests::EngineTest {
 protected:
  engine::Rigidbody2D* Body(engine::Node* node) {
    auto* body = node->AddComponent<engine::Rigidbody2D>();
    body->SetGravityScale(0.0f);
    return body;
  }
};

TEST_F(Physics2DComponentsTest, ScaleByVelocityStretchesAlongItsAxisAndLeavesARestingBody) {
  engine::Node* node = engine::Node::Create("Blob");
  auto* body = Body(node);
  auto* scale = node->AddComponent<ScaleByVelocity>();
  scale->rigidbody = body;
  Frames(2);
  EXPECT_EQ(node->localScale(), glm::vec3(1.0f));  // at rest
  body->SetVelocity({0.0f, 1.0f});
  // At speed 1 the axis in use, Y at first, stretches to 2, and the X axis shrinks to 1 / sqrt(2)
  // = 0.7071.
  Frames(1);
  EXPECT_NEAR(node->localScale().x, 0.7071f, 1e-3f);
  EXPECT_NEAR(node->localScale().y, 2.0f, 1e-3f);
  EXPECT_EQ(node->localScale().z, 1.0f);
  // The velocity still points up, yet X now takes the stretch: the axis setting picks the side,
  // and the speed gives the amount.
  scale->axis = ScaleByVelocity::Axis::X;
  Frames(1);
  EXPECT_NEAR(node->localScale().x, 2.0f, 1e-3f);
  EXPECT_NEAR(node->localScale().y, 0.7071f, 1e-3f);
}

TEST_F(Physics2DComponentsTest, LookAlongVelocityTurnsTowardTheMotionAboveItsMinimum) {
  engine::Node* node = engine::Node::Create("Dart");
  auto* body = Body(node);
  auto* look = node->AddComponent<LookAlongVelocity>();
  look->rigidbody = body;
  body->SetVelocity({2.0f, 0.0f});
  Frames(2);
  // Motion to the right gives -90 degrees, so it is the node's up axis that points along the
  // velocity.
  EXPECT_NEAR(MathUtils::DeltaAngle(0.0f, node->eulerAngles().z), -90.0f, 0.5f);
  // This velocity points up and would turn the node to 0 degrees, but 0.005 is below the minimum
  // speed, so the last angle stays.
  body->SetVelocity({0.0f, 0.005f});
  Frames(2);
  EXPECT_NEAR(MathUtils::DeltaAngle(0.0f, node->eulerAngles().z), -90.0f, 0.5f);
}

TEST_F(Physics2DComponentsTest, CenterOfMassHelperSetsTheBodysCentre) {
  engine::Node* node = engine::Node::Create("Weighted");
  auto* body = Body(node);
  node->AddComponent<engine::BoxCollider2D>();
  // The helper takes a 3D vector; the body's 2D centre receives x and y, and the 3 in z has no
  // place there.
  node->AddComponent<CenterOfMassHelper2D>()->CenterOfMass = {0.25f, -0.5f, 3.0f};
  Frames(2);
  EXPECT_NEAR(body->centerOfMass().x, 0.25f, 1e-4f);
  EXPECT_NEAR(body->centerOfMass().y, -0.5f, 1e-4f);
}

TEST_F(Physics2DComponentsTest, InputAxesDriveTheMotorToItsSpeed) {
  engine::Node* node = engine::Node::Create("Mover");
  auto* body = Body(node);
  node->AddComponent<engine::BoxCollider2D>();
  auto* motor = node->AddComponent<CharacterMotor>();
  motor->speed = 3.0f;
  motor->accelerationDuration = 0.2f;
  auto* input = node->AddComponent<PlayerInput>();
  input->onHorizontalInputAxis.Add(motor, &CharacterMotor::MoveHorizontal);
  input->onVerticalInputAxis.Add(motor, &CharacterMotor::MoveVertical);
  E().Service<engine::Input>().SetAxis("Horizontal", 1.0f);
  E().Service<engine::Input>().SetAxis("Vertical", 1.0f);
  // Three frames in, the speed must lie between rest and 3, which shows a gradual build-up instead
  // of a jump.
  Frames(3);
  float early = glm::length(body->velocity());
  EXPECT_GT(early, 0.0f);
  EXPECT_LT(early, 3.0f);
  Seconds(1.5);
  // Both axes at 1 would give a diagonal of length sqrt(2); the motor holds the total speed at 3,
  // so each component is 3 / sqrt(2), about 2.12.
  EXPECT_NEAR(body->velocity().x, 3.0f / std::sqrt(2.0f), 0.05f);
  EXPECT_NEAR(body->velocity().y, 3.0f / std::sqrt(2.0f), 0.05f);
  E().Service<engine::Input>().SetAxis("Horizontal", 0.0f);
  E().Service<engine::Input>().SetAxis("Vertical", 0.0f);
  Seconds(1.5);
  EXPECT_NEAR(glm::length(body->velocity()), 0.0f, 0.05f);
}

TEST_F(Physics2DComponentsTest, ColliderProxy2DForwardsContacts) {
  engine::Node* floor = engine::Node::Create("Floor");
  // The floor has no rigid body, so it stays put; its top is at y = 0.5, and the ball falls onto
  // it from y = 2.
  floor->AddComponent<engine::BoxCollider2D>()->SetSize({10.0f, 1.0f});
  engine::Node* ball = engine::Node::Create("Ball");
  ball->SetPosition({0, 2, 0});
  ball->AddComponent<engine::Rigidbody2D>();
  ball->AddComponent<engine::CircleCollider2D>();
  int contacts = 0;
  ball->AddComponent<ColliderProxy2D>()->Callback.Add([&](const engine::Collision2D& c) {
    // Counts contacts with the floor alone. The check asks for at least one, since a bounce may
    // report more.
    if (c.collider && c.collider->node() == floor) ++contacts;
  });
  Seconds(1.5);
  EXPECT_GE(contacts, 1);
}
