/*
 * Runs the character prefab through the physics simulation and checks where its body ends up. Each
 * test writes a command into the UserControl state or changes the ragdoll's state, lets the engine
 * run for some time, and then compares the controller node with the simulated parts. The two are
 * checked together because the controller leads the body while the figure is alive and follows it
 * once it is dead. Tolerances are wide, as the parts are moved by the solver and do not land on
 * exact positions.
 */
#include <string>

#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/assets/Prefab.h"
#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "packages/ragdoll/ActiveRagdoll.h"
#include "packages/ragdoll/ThirdPersonCharacter.h"
#include "packages/ragdoll/UserControl.h"

using namespace engine;
using namespace ragdoll;

namespace {

class RagdollTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ground = Node::Create("Ground");
    ground->tag = "Ground";
    ground->SetLayer(31);
    // With a height of 1 the box has its top at y = 0, so heights in the tests are measured from
    // the ground.
    ground->SetPosition({0, -0.5f, 0});
    ground->AddComponent<BoxCollider>()->SetSize({40, 1, 40});
    figure = InstantiatePath("Prefabs/Characters/Character");
    ASSERT_NE(figure, nullptr);
    controllerNode = figure->Find("Character Controller");
    ASSERT_NE(controllerNode, nullptr);
    control = controllerNode->AddComponent<UserControl>();
    controller = controllerNode->GetComponent<ThirdPersonCharacter>();
    ragdoll = figure->GetComponentInChildren<ActiveRagdoll>();
    ASSERT_NE(ragdoll, nullptr);
    ASSERT_NE(controller, nullptr);
  }
  // World position of a named part. A missing part fails the test and gives the origin, so the
  // caller does not dereference null.
  glm::vec3 Part(const std::string& name) {
    Rigidbody* b = ragdoll->GetPart(name);
    EXPECT_NE(b, nullptr) << name;
    return b ? b->node()->position() : glm::vec3(0.0f);
  }

  Engine engine;
  Node* ground = nullptr;
  Node* figure = nullptr;
  Node* controllerNode = nullptr;
  UserControl* control = nullptr;
  ThirdPersonCharacter* controller = nullptr;
  ActiveRagdoll* ragdoll = nullptr;
};

TEST_F(RagdollTest, TemplateHasTaggedBodyPartsAndAHumanoidModel) {
  int parts = 0;
  for (Rigidbody* b : figure->GetComponentsInChildren<Rigidbody>(true)) {
    EXPECT_EQ(b->node()->tag, "PuppetPhysics") << b->node()->name;
    EXPECT_EQ(b->node()->layer(), 9);
    ++parts;
  }
  EXPECT_EQ(parts, 11);
  auto* animator = controllerNode->GetComponentInChildren<Animator>();
  ASSERT_NE(animator, nullptr);
  ASSERT_NE(animator->GetBoneTransform(HumanBodyBones::Head), nullptr);
  EXPECT_EQ(animator->GetBoneTransform(HumanBodyBones::Head)->name, "Head");
  EXPECT_EQ(ragdoll->parts().size(), 11u);
  for (const RagdollPart& p : ragdoll->parts()) EXPECT_TRUE(p.target) << p.body->node()->name;
}

TEST_F(RagdollTest, AliveFigureStandsAndWalksToTheCommand) {
  engine.RunFor(2.0);
  EXPECT_EQ(ragdoll->state(), RagdollState::Alive);
  EXPECT_NEAR(Part("Hips").y, 0.95f, 0.12f);
  EXPECT_GT(Part("Head").y, 1.45f);
  EXPECT_TRUE(controller->isGrounded());

  control->state.move = {0.5f, 0, 0};  // walk along +x
  control->state.lookPos = {100, 0, 0};
  engine.RunFor(2.0);
  float x = controllerNode->position().x;
  // The command asks for half speed, held for two seconds.
  EXPECT_NEAR(x, 0.5f * controller->RunSpeed * 2.0f, 0.3f);
  EXPECT_NEAR(Part("Hips").x, x, 0.3f);
  EXPECT_GT(Part("Hips").y, 0.75f);
  EXPECT_GT(Part("Head").y, 1.35f);
  EXPECT_GT(glm::dot(controllerNode->forward(), glm::vec3(1, 0, 0)), 0.95f);  // turned to the look point

  control->state.move = glm::vec3(0.0f);
  engine.RunFor(1.0);
  EXPECT_NEAR(controllerNode->position().x, x, 0.1f);
}

TEST_F(RagdollTest, KilledFigureGoesLimpAndResurrectedStandsAgain) {
  engine.RunFor(1.0);
  StateSettings settings = StateSettings::Default();
  // With no fade time the weight must drop to 0 inside Kill, which is why it is checked before a
  // frame has run.
  settings.killDuration = 0.0f;
  ragdoll->Kill(settings);
  EXPECT_EQ(ragdoll->state(), RagdollState::Dead);
  EXPECT_EQ(ragdoll->currentWeight(), 0.0f);
  engine.RunFor(3.0);
  EXPECT_LT(Part("Hips").y, 0.45f);
  EXPECT_LT(Part("Head").y, 0.5f);
  // Remembers where the body came to rest, to compare with the place where it gets up.
  glm::vec3 hips = Part("Hips");
  EXPECT_NEAR(controllerNode->position().x, hips.x, 0.05f);  // the model stays with the body
  EXPECT_NEAR(controllerNode->position().z, hips.z, 0.05f);

  ragdoll->Kill(settings);  // idempotent
  EXPECT_EQ(ragdoll->state(), RagdollState::Dead);
  ragdoll->Resurrect();
  EXPECT_EQ(ragdoll->state(), RagdollState::Alive);
  engine.RunFor(3.0);
  EXPECT_GT(Part("Hips").y, 0.75f);
  EXPECT_GT(Part("Head").y, 1.35f);
  EXPECT_NEAR(controllerNode->position().x, hips.x, 0.3f);  // got up where it lay
}

TEST_F(RagdollTest, FigureRidesAMovingPlatform) {
  Node* platform = Node::Create("Platform");
  platform->SetLayer(29);
  // Centre 0.25 plus half the height of 0.5 puts the top at 0.5, where the figure is placed.
  platform->SetPosition({0, 0.25f, 0});
  platform->AddComponent<BoxCollider>()->SetSize({3, 0.5f, 3});
  figure->SetPosition({0, 0.5f, 0});
  engine.RunFor(1.0);
  EXPECT_NEAR(controllerNode->position().y, 0.5f, 0.05f);
  for (int frame = 0; frame < 120; ++frame) {
    // 120 steps of 0.5 / 60 move the platform 1 m, and the figure gets no walk command, so it can
    // only be carried there.
    platform->SetPosition(platform->position() + glm::vec3(0.5f / 60.0f, 0, 0));
    engine.RunFrames(1);
  }
  EXPECT_NEAR(controllerNode->position().x, 1.0f, 0.1f);
  EXPECT_NEAR(Part("Hips").x, 1.0f, 0.25f);
  // Standing hips are near 0.95 above the floor, so about 1.45 on the platform; 1.2 leaves room
  // for sway but not for a fall.
  EXPECT_GT(Part("Hips").y, 1.2f);
}

TEST_F(RagdollTest, FigureTurnsWithARotatingPlatform) {
  Node* disc = Node::Create("Disc");
  disc->SetLayer(29);
  disc->SetPosition({0, 0.25f, 0});
  disc->AddComponent<BoxCollider>()->SetSize({4, 0.5f, 4});
  figure->SetPosition({1, 0.5f, 0});
  engine.RunFor(1.0);
  glm::vec3 facing = controllerNode->forward();
  for (int frame = 0; frame < 120; ++frame) {  // 90 degrees about y in two seconds
    // 0.75 degrees a frame, 120 times.
    disc->Rotate({0, 45.0f / 60.0f, 0}, Space::World);
    engine.RunFrames(1);
  }
  // The figure's starting point in the disc's own space, turned along with it. The local height
  // 0.5 is added to the disc's centre at 0.25, so 0.25 is taken off to get back to the top at 0.5.
  glm::vec3 expected = disc->TransformPoint({1, 0.5f, 0}) - glm::vec3(0, 0.25f, 0);
  EXPECT_NEAR(glm::length(controllerNode->position() - expected), 0.0f, 0.15f);
  glm::vec3 turned = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)) * facing;
  EXPECT_GT(glm::dot(controllerNode->forward(), turned), 0.95f);
}

TEST_F(RagdollTest, WallsStopTheWalk) {
  Node* wall = Node::Create("Wall");
  wall->SetLayer(29);
  wall->SetPosition({2, 1, 0});
  wall->AddComponent<BoxCollider>()->SetSize({0.2f, 2, 4});
  control->state.move = {1, 0, 0};
  control->state.lookPos = {100, 0, 0};
  engine.RunFor(3.0);
  // The near face of the wall is at 1.9, and the controller's centre must stay at least 0.2 short
  // of it. The lower bound below shows that it did walk up to the wall.
  EXPECT_LT(controllerNode->position().x, 2.0f - 0.1f - 0.2f);
  EXPECT_GT(controllerNode->position().x, 1.2f);
}

TEST_F(RagdollTest, WalkingOffTheEdgeFallsWithTheBody) {
  // 40 m scaled by 0.1 puts the edge at x = 2, which the walk passes well within the three
  // seconds.
  ground->SetLocalScale({0.1f, 1, 1});  // 4 m of ground around the origin
  control->state.move = {1, 0, 0};
  control->state.lookPos = {100, 0, 0};
  engine.RunFor(3.0);
  EXPECT_FALSE(controller->isGrounded());
  EXPECT_LT(controllerNode->position().y, -3.0f);
  EXPECT_LT(Part("Hips").y, -2.0f);  // the pinned body falls along
}

}  // namespace
