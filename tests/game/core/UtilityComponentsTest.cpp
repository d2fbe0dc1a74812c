// Transform utility components and the skinned-mesh transfer.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "game/core/SkinnedMeshUpdater.h"
#include "game/core/utils/LookAlongDirection2.h"
#include "game/core/utils/MathUtils.h"
#include "game/core/utils/Rotator.h"
#include "game/core/utils/TweenOnEnable.h"
#include "tests/support/TestSupport.h"

using namespace ru::tovrik::game;

class UtilityComponentsTest : public tests::EngineTest {};

TEST_F(UtilityComponentsTest, RotatorTurnsTenDegreesPerSecondAtAnyFrameRate) {
  for (double fps : {30.0, 60.0, 144.0}) {
    engine::Node* node = engine::Node::Create("Spinner");
    node->AddComponent<Rotator>();
    engine->RunFrames(1, fps);  // Start
    engine->RunFor(2.0, fps);
    EXPECT_NEAR(MathUtils::DeltaAngle(0.0f, node->eulerAngles().y), 20.0f, 0.6f) << fps << " fps";
    engine::DestroyImmediate(node);
  }
}

TEST_F(UtilityComponentsTest, LookAlongDirection2FollowsMotionAndKeepsItsAngleWhenSlow) {
  engine::Node* node = engine::Node::Create("Arrowhead");
  auto* look = node->AddComponent<LookAlongDirection2>();
  // Moving to the right (+x): the angle from up to the velocity is -90 degrees.
  for (int i = 0; i < 40; ++i) {
    node->SetPosition(node->position() + glm::vec3(0.05f, 0.0f, 0.0f));
    Frames(1);
  }
  EXPECT_NEAR(look->nextAngle(), -90.0f, 0.01f);
  EXPECT_NEAR(MathUtils::DeltaAngle(0.0f, node->eulerAngles().z), -90.0f, 0.5f);
  // Creeping upward below MinVelocity: the heading stays.
  for (int i = 0; i < 20; ++i) {
    node->SetPosition(node->position() + glm::vec3(0.0f, 0.00001f, 0.0f));
    Frames(1);
  }
  EXPECT_NEAR(look->nextAngle(), -90.0f, 0.01f);
  EXPECT_NEAR(MathUtils::DeltaAngle(0.0f, node->eulerAngles().z), -90.0f, 0.5f);
}

TEST_F(UtilityComponentsTest, TweenOnEnableStepsAgainOnEveryActivation) {
  engine::Node* platform = engine::Node::Create("Platform");
  engine::Node* step = engine::Node::Create("Step", platform);
  step->SetActive(false);
  auto* tween = step->AddComponent<TweenOnEnable>();
  tween->Target = platform;
  tween->Value = glm::vec3(0.0f, 1.0f, 0.0f);
  tween->Duration = 0.3f;
  tween->DeactivateOnComplete = true;
  for (int i = 1; i <= 2; ++i) {
    step->SetActive(true);
    Seconds(0.5);
    EXPECT_NEAR(platform->position().y, float(i), 1e-3f);
    EXPECT_FALSE(step->activeSelf());
  }
}

TEST(SkinnedMeshUpdaterTest, StripsBothRigPrefixes) {
  EXPECT_EQ(SkinnedMeshUpdater::StripPrefixes("mixamorig:Hips"), "Hips");
  EXPECT_EQ(SkinnedMeshUpdater::StripPrefixes("mixamorig_Hips"), "Hips");
  EXPECT_EQ(SkinnedMeshUpdater::StripPrefixes("Hips"), "Hips");
  EXPECT_EQ(SkinnedMeshUpdater::StripPrefixes("mixamorig:mixamorig_Head"), "Head");
}

TEST_F(UtilityComponentsTest, SkinnedMeshUpdaterBindsBonesByNameAcrossPrefixes) {
  // The figure's rig: Hips > Spine > Head, without prefixes.
  engine::Node* figure = engine::Node::Create("Figure");
  engine::Node* hips = engine::Node::Create("Hips", figure);
  engine::Node* spine = engine::Node::Create("Spine", hips);
  engine::Node* head = engine::Node::Create("Head", spine);
  head->SetActive(false);  // inactive bones are candidates too
  auto* old = figure->AddComponent<engine::SkinnedMeshRenderer>();
  old->rootBone = hips;
  // The skin's rig, with two prefix styles and a bone the figure lacks.
  engine::Node* skin = engine::Node::Create("Skin");
  engine::Node* sHips = engine::Node::Create("mixamorig:Hips", skin);
  engine::Node* sHead = engine::Node::Create("mixamorig_Head", sHips);
  engine::Node* sTail = engine::Node::Create("Tail", sHips);
  auto* fresh = skin->AddComponent<engine::SkinnedMeshRenderer>();
  fresh->mesh = "Capsule";
  fresh->bones = {sHead, sTail, sHips};
  fresh->SetSharedMaterial(std::make_shared<engine::Material>());
  SkinnedMeshUpdater::UpdateMeshRenderer(old, fresh);
  ASSERT_EQ(old->bones.size(), 3u);
  EXPECT_EQ(old->bones[0].Get(), head);
  EXPECT_EQ(old->bones[1].Get(), nullptr);
  EXPECT_EQ(old->bones[2].Get(), hips);
  EXPECT_EQ(old->sharedMesh(), fresh->sharedMesh());
  EXPECT_EQ(old->sharedMaterial(), fresh->sharedMaterial());
}
