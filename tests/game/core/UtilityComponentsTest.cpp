// Transform utility components, the physics helpers and forwarders, and the skinned-mesh transfer.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics2d/Collider2D.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/render/Camera.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "game/core/SkinnedMeshUpdater.h"
#include "game/core/utils/Billboard.h"
#include "game/core/utils/ForceRotationIdentity.h"
#include "game/core/utils/LockRotation.h"
#include "game/core/utils/LookAlongDirection2.h"
#include "game/core/utils/LookAlongDirection3.h"
#include "game/core/utils/OnDestoryProxy.h"
#include "game/core/utils/PhysicsUtils.h"
#include "game/core/utils/RigidBodyVelocityHelper.h"
#include "game/core/utils/TriggerProxy.h"
#include "game/core/utils/TriggerProxy2D.h"
#include "game/core/utils/MathUtils.h"
#include "game/core/utils/Rotator.h"
#include "game/core/utils/TweenOnEnable.h"
#include "tests/support/TestSupport.h"

using namespace ru::tovrik::game;

// Adds nothing to EngineTest; it only gives these tests a suite name. The base supplies the engine
// pointer and the Frames and Seconds steppers that move the simulation on.
class UtilityComponentsTest : public tests::EngineTest {};

namespace {
// Angle in degrees between two rotations. q and -q are the same rotation, so the sign of the dot
// product is dropped; the min keeps rounding slightly above 1 from making acos return NaN.
// Rotations 90 degrees apart have a dot of about 0.7071, acos gives 45 degrees, and doubling gives
// 90.
float AngleBetween(const glm::quat& a, const glm::quat& b) {
  return glm::degrees(2.0f * std::acos(std::min(1.0f, std::fabs(glm::dot(a, b)))));
}
}  // namespace

TEST_F(UtilityComponentsTest, RotationHoldersKeepTheirWorldRotationWhileTheParentTurns) {
  engine::Node* parent = engine::Node::Create("Carrier");
  const glm::quat start = glm::angleAxis(glm::radians(30.0f), glm::vec3(0, 0, 1));
  parent->SetLocalRotation(start);
  engine::Node* locked = engine::Node::Create("Locked", parent);
  locked->AddComponent<LockRotation>();
  engine::Node* upright = engine::Node::Create("Upright", parent);
  // A tilt of its own on top of the parent's 30 degrees, so identity in world space is reached
  // only if both are cancelled.
  upright->SetLocalRotation(glm::angleAxis(glm::radians(45.0f), glm::vec3(1, 0, 0)));
  upright->AddComponent<ForceRotationIdentity>();
  // Both components go through a frame at the parent's first pose before it turns. The rotation
  // expected of the locked node is that inherited 30 degree pose, not the later one.
  Frames(1);
  parent->SetRotation(glm::angleAxis(glm::radians(120.0f), glm::vec3(0, 1, 0)));
  Frames(1);
  EXPECT_LT(AngleBetween(locked->rotation(), start), 0.1f);
  EXPECT_LT(AngleBetween(upright->rotation(), glm::quat(1, 0, 0, 0)), 0.1f);
}

TEST_F(UtilityComponentsTest, BillboardFacesTheWayTheMainCameraLooksAfterItMoves) {
  // An untagged camera that keeps its identity rotation is created first. A label that followed
  // just any camera could pick this one and would then miss the turned main camera below.
  engine::Node* other = engine::Node::Create("SideCamera");
  other->AddComponent<engine::Camera>();
  engine::Node* cam = engine::Node::Create("Camera");
  cam->tag = "MainCamera";
  cam->AddComponent<engine::Camera>();
  engine::Node* label = engine::Node::Create("Label");
  label->SetPosition({3, 1, 5});
  label->AddComponent<Billboard>();
  Frames(1);
  // Turned, tilted and rolled: the label's up must follow the camera's, not the world's.
  cam->SetRotation(glm::angleAxis(glm::radians(70.0f), glm::vec3(0, 1, 0)) *
                   glm::angleAxis(glm::radians(-20.0f), glm::vec3(1, 0, 0)) *
                   glm::angleAxis(glm::radians(25.0f), glm::vec3(0, 0, 1)));
  Frames(1);
  // Forward is compared with the camera's own forward, not with the direction to the camera, so
  // the label's position plays no part. A dot above 0.9999 allows an error of about 0.8 degrees.
  EXPECT_GT(glm::dot(label->forward(), cam->forward()), 0.9999f);
  EXPECT_GT(glm::dot(label->up(), cam->up()), 0.9999f);
}

TEST_F(UtilityComponentsTest, LookAlongDirection3PointsForwardAlongTheMotionAndHoldsWhenSlow) {
  engine::Node* node = engine::Node::Create("Dart");
  node->AddComponent<LookAlongDirection3>();
  const glm::vec3 dir = glm::normalize(glm::vec3(1.0f, 0.5f, -1.0f));
  for (int i = 0; i < 10; ++i) {
    // The component is given no direction; it has to derive one from the change of position
    // between frames, which is why each step is followed by a frame.
    node->SetPosition(node->position() + dir * 0.05f);
    Frames(1);
  }
  EXPECT_GT(glm::dot(node->forward(), dir), 0.999f);
  // Below MinVelocity sideways: the heading stays.
  for (int i = 0; i < 10; ++i) {
    // If this creep along x were followed, forward would become (1, 0, 0). Its dot with dir is 1 /
    // 1.5, about 0.67, so the check after the loop would fail.
    node->SetPosition(node->position() + glm::vec3(0.000001f, 0.0f, 0.0f));
    Frames(1);
  }
  EXPECT_GT(glm::dot(node->forward(), dir), 0.999f);
}

TEST_F(UtilityComponentsTest, VelocityHelperKeepsTheSpeedFromBeforeTheImpactAndEnergyUsesIt) {
  engine::Node* floor = engine::Node::Create("Floor");
  // The box is 1 high and centred on the origin, so its top is at 0.5. A ball of radius 0.5
  // touches it with its centre at y = 1, which makes the fall from y = 6 five metres long.
  floor->AddComponent<engine::BoxCollider>()->SetSize({20.0f, 1.0f, 20.0f});
  engine::Node* ball = engine::Node::Create("Ball");
  ball->SetPosition({0, 6, 0});
  auto* body = ball->AddComponent<engine::Rigidbody>();
  body->SetMass(2.0f);
  ball->AddComponent<engine::SphereCollider>()->SetRadius(0.5f);
  auto* helper = ball->AddComponent<RigidBodyVelocityHelper>();
  glm::vec3 atImpact{0.0f};
  float energyAtImpact = 0.0f;
  bool hit = false;
  Frames(1);
  // The frame limit ends the loop even if the ball misses the floor; the assertion after it then
  // reports the failure.
  for (int i = 0; i < 180 && !hit; ++i) {
    Frames(1);
    // The impact shows as a body that has nearly stopped while the helper still holds the falling
    // speed. The -3 bound rules out the start of the fall, when both speeds are small.
    if (body->velocity().y > -0.5f && helper->PrevVelocity().y < -3.0f) {
      hit = true;
      atImpact = helper->PrevVelocity();
      energyAtImpact = PhysicsUtils::KineticEnergy(body, atImpact);
    }
  }
  ASSERT_TRUE(hit) << "the ball never landed";
  // Fallen about 5 m: v = sqrt(2 g h) ~ 9.9 m/s; the energy 1/2 m v^2 with the mass of 2.
  EXPECT_NEAR(atImpact.y, -std::sqrt(2.0f * 9.81f * 5.0f), 1.0f);
  // With a mass of 2 the factor 1/2 m is 1, so the energy equals the squared speed and can be
  // compared with the dot product directly.
  EXPECT_NEAR(energyAtImpact, glm::dot(atImpact, atImpact), 1e-3f);
  body->SetVelocity({3.0f, 0.0f, 4.0f});
  // Without a velocity argument the body's current one is used: the speed of (3, 0, 4) is 5, and
  // 1/2 * 2 * 25 = 25.
  EXPECT_NEAR(PhysicsUtils::KineticEnergy(body), 25.0f, 1e-3f);
}

TEST_F(UtilityComponentsTest, OnDestoryProxyRaisesOnceWhenItsObjectIsDestroyed) {
  engine::Node* parent = engine::Node::Create("Crate");
  engine::Node* child = engine::Node::Create("Lid", parent);
  int raised = 0;
  child->AddComponent<OnDestoryProxy>()->Callback.Add([&] { ++raised; });
  // Frames without any destruction come first, to show that creating and updating the object does
  // not raise the callback.
  Frames(2);
  EXPECT_EQ(raised, 0);
  // The parent is destroyed, not the node holding the proxy, so the notification has to reach
  // children that go down with it. The frames that follow let the destruction take effect, and the
  // count must be exactly one.
  engine::Destroy(parent);
  Frames(2);
  EXPECT_EQ(raised, 1);
}

TEST_F(UtilityComponentsTest, TriggerProxiesForwardWhatEntersTheirZone) {
  engine::Node* zone = engine::Node::Create("Zone");
  auto* box = zone->AddComponent<engine::BoxCollider>();
  box->SetSize({4.0f, 1.0f, 4.0f});
  box->SetIsTrigger(true);
  std::vector<engine::Collider*> entered;
  zone->AddComponent<TriggerProxy>()->Callback.Add([&](engine::Collider* c) { entered.push_back(c); });
  engine::Node* ball = engine::Node::Create("Ball");
  ball->SetPosition({0, 3, 0});
  ball->AddComponent<engine::Rigidbody>();
  auto* sphere = ball->AddComponent<engine::SphereCollider>();

  engine::Node* zone2d = engine::Node::Create("Zone2D");
  // Placed 50 units to the side so that the 2D pair stands apart from the 3D pair while both run
  // in the same scene.
  zone2d->SetPosition({50, 0, 0});
  auto* box2d = zone2d->AddComponent<engine::BoxCollider2D>();
  box2d->SetSize({4.0f, 1.0f});
  box2d->SetIsTrigger(true);
  std::vector<engine::Collider2D*> entered2d;
  zone2d->AddComponent<TriggerProxy2D>()->Callback.Add([&](engine::Collider2D* c) { entered2d.push_back(c); });
  engine::Node* disc = engine::Node::Create("Disc");
  disc->SetPosition({50, 3, 0});
  disc->AddComponent<engine::Rigidbody2D>();
  auto* circle = disc->AddComponent<engine::CircleCollider2D>();

  // Free fall at 9.81 m/s^2 covers about 11 m in 1.5 s, well beyond the 3 m down to the centre of
  // each zone.
  Seconds(1.5);
  ASSERT_FALSE(entered.empty());
  // The callback must hand over the collider that came in, not the zone's own. Only the first
  // entry is checked, so further entries do not matter here.
  EXPECT_EQ(entered.front(), sphere);
  ASSERT_FALSE(entered2d.empty());
  EXPECT_EQ(entered2d.front(), circle);
}

TEST_F(UtilityComponentsTest, RotatorTurnsTenDegreesPerSecondAtAnyFrameRate) {
  for (double fps : {30.0, 60.0, 144.0}) {
    engine::Node* node = engine::Node::Create("Spinner");
    node->AddComponent<Rotator>();
    // The starting frame is run apart from the timed stretch. If it already turns the node, it
    // adds at most 10 / 30, about 0.33 degrees, at the slowest rate, which the 0.6 tolerance below
    // absorbs.
    engine->RunFrames(1, fps);  // Start
    engine->RunFor(2.0, fps);
    // Two seconds at ten degrees per second give 20 at each rate. A fixed turn per frame would
    // give different totals for 30, 60 and 144 fps.
    EXPECT_NEAR(MathUtils::DeltaAngle(0.0f, node->eulerAngles().y), 20.0f, 0.6f) << fps << " fps";
    // Removed at once, so the spinner of one rate is gone before the engine runs at the next.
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
  // The computed angle is held to 0.01 degrees but the node's own rotation only to 0.5. DeltaAngle
  // makes a z angle reported as 270 compare as -90.
  EXPECT_NEAR(MathUtils::DeltaAngle(0.0f, node->eulerAngles().z), -90.0f, 0.5f);
  // Creeping upward below MinVelocity: the heading stays.
  for (int i = 0; i < 20; ++i) {
    // Followed, this upward motion would bring the angle to 0, since the velocity would then point
    // along up. An angle still at -90 shows that the speed threshold held it.
    node->SetPosition(node->position() + glm::vec3(0.0f, 0.00001f, 0.0f));
    Frames(1);
  }
  EXPECT_NEAR(look->nextAngle(), -90.0f, 0.01f);
  EXPECT_NEAR(MathUtils::DeltaAngle(0.0f, node->eulerAngles().z), -90.0f, 0.5f);
}

TEST_F(UtilityComponentsTest, TweenOnEnableStepsAgainOnEveryActivation) {
  engine::Node* platform = engine::Node::Create("Platform");
  engine::Node* step = engine::Node::Create("Step", platform);
  // Switched off before the component is added, so that the first activation happens in the loop,
  // after the target, value and duration have been set.
  step->SetActive(false);
  auto* tween = step->AddComponent<TweenOnEnable>();
  tween->Target = platform;
  tween->Value = glm::vec3(0.0f, 1.0f, 0.0f);
  tween->Duration = 0.3f;
  // Each run has to leave the step inactive again; otherwise SetActive(true) in the second pass
  // would change nothing and no second tween would start.
  tween->DeactivateOnComplete = true;
  for (int i = 1; i <= 2; ++i) {
    step->SetActive(true);
    // Longer than the 0.3 s tween, so the move has ended and the step has switched itself off. The
    // value is added to where the platform stands: y is 1 after the first pass and 2 after the
    // second.
    Seconds(0.5);
    EXPECT_NEAR(platform->position().y, float(i), 1e-3f);
    EXPECT_FALSE(step->activeSelf());
  }
}

TEST(SkinnedMeshUpdaterTest, StripsBothRigPrefixes) {
  EXPECT_EQ(SkinnedMeshUpdater::StripPrefixes("mixamorig:Hips"), "Hips");
  EXPECT_EQ(SkinnedMeshUpdater::StripPrefixes("mixamorig_Hips"), "Hips");
  EXPECT_EQ(SkinnedMeshUpdater::StripPrefixes("Hips"), "Hips");
  // A name carrying both prefixes loses both, not just the first one found.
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
  // The order differs from the hierarchy on purpose. Skin weights refer to bones by index, so the
  // result has to keep this order: head, tail, hips.
  fresh->bones = {sHead, sTail, sHips};
  fresh->SetSharedMaterial(std::make_shared<engine::Material>());
  SkinnedMeshUpdater::UpdateMeshRenderer(old, fresh);
  ASSERT_EQ(old->bones.size(), 3u);
  EXPECT_EQ(old->bones[0].Get(), head);
  // A bone without a match stays in the list as null. Dropping it would move the hips from index 2
  // to 1 and bind their weights to the wrong entry.
  EXPECT_EQ(old->bones[1].Get(), nullptr);
  EXPECT_EQ(old->bones[2].Get(), hips);
  EXPECT_EQ(old->sharedMesh(), fresh->sharedMesh());
  EXPECT_EQ(old->sharedMaterial(), fresh->sharedMaterial());
}
