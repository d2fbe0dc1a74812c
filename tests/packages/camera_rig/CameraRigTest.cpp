// Group framing: the camera holds every taking-part member in view and eases toward new framings.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "packages/camera_rig/CameraTargetGroup.h"
#include "packages/camera_rig/GroupFramingCamera.h"

using namespace engine;
using namespace camera_rig;

namespace {

class CameraRigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.Service<RenderSystem>().SetSize(720, 1280);
    Node* groupNode = Node::Create("CameraTargetGroup");
    group = groupNode->AddComponent<CameraTargetGroup>();
    Node* cameraNode = Node::Create("Main Camera");
    camera = cameraNode->AddComponent<Camera>();
    camera->orthographic = true;
    rig = cameraNode->AddComponent<GroupFramingCamera>();
    rig->group = group;
  }
  Node* Member(glm::vec3 at, float weight = 1.0f, float radius = 0.0f) {
    Node* n = Node::Create("Member");
    n->SetPosition(at);
    group->AddMember(n, weight, radius);
    return n;
  }

  Engine engine;
  CameraTargetGroup* group = nullptr;
  Camera* camera = nullptr;
  GroupFramingCamera* rig = nullptr;
};

TEST_F(CameraRigTest, OrthographicCameraSnapsToHoldTheWidestMember) {
  Member({-4, 0, 0});
  Member({4, 2, 0}, 1.0f, 0.5f);
  engine.RunFrames(1);
  // The box runs from x -4 to 4.5 (the radius counts), y 0 to 2.5, z -0.5 to 0.5. Width decides on a
  // portrait screen: half width 4.25 m × padding over the aspect 720/1280.
  EXPECT_NEAR(camera->orthographicSize, 4.25f * rig->padding / 0.5625f, 1e-3f);
  EXPECT_NEAR(camera->node()->position().x, 0.25f, 1e-4f);
  EXPECT_NEAR(camera->node()->position().y, 1.25f, 1e-4f);
  EXPECT_NEAR(camera->node()->position().z, -0.5f - rig->orthographicDistance, 1e-4f);
  // Every member projects inside the view.
  for (auto& m : group->m_Targets) {
    glm::vec3 v = camera->WorldToViewportPoint(m.target->position());
    EXPECT_GT(v.x, 0.0f);
    EXPECT_LT(v.x, 1.0f);
    EXPECT_GT(v.z, 0.0f);
  }
}

TEST_F(CameraRigTest, EasesTowardAMovedMemberAndSettles) {
  Member({0, 0, 0});
  Node* mover = Member({2, 0, 0});
  engine.RunFrames(1);
  float before = camera->node()->position().x;
  mover->SetPosition({10, 0, 0});
  engine.RunFrames(1);
  float after = camera->node()->position().x;
  EXPECT_GT(after, before);
  EXPECT_LT(after, 5.0f);  // part of the way only
  engine.RunFor(5.0);
  EXPECT_NEAR(camera->node()->position().x, 5.0f, 1e-2f);
}

TEST_F(CameraRigTest, PerspectiveCameraBacksOffUntilTheGroupFits) {
  camera->orthographic = false;
  camera->fieldOfView = 60.0f;
  Member({-3, 0, 0});
  Member({3, 0, 0});
  engine.RunFrames(1);
  for (auto& m : group->m_Targets) {
    glm::vec3 v = camera->WorldToViewportPoint(m.target->position());
    EXPECT_GT(v.x, 0.0f);
    EXPECT_LT(v.x, 1.0f);
  }
  glm::vec3 edge = camera->WorldToViewportPoint({3, 0, 0});
  EXPECT_GT(edge.x, 0.85f);  // framed tightly, not from far away
}

TEST_F(CameraRigTest, LeftOutMembersAndMembership) {
  Node* a = Member({0, 0, 0});
  Node* zero = Member({100, 0, 0}, 0.0f);
  Node* hidden = Member({-100, 0, 0});
  hidden->SetActive(false);
  Node* gone = Member({0, 100, 0});
  DestroyImmediate(gone);
  Member({4, 0, 0}, 3.0f);
  EXPECT_NEAR(group->BoundingBox().size().x, 4.0f, 1e-4f);
  EXPECT_NEAR(group->Center().x, 3.0f, 1e-4f);  // (0 × 1 + 4 × 3) / 4
  EXPECT_EQ(group->m_Targets.size(), 5u);
  group->AddMember(a, 2.0f, 1.0f);  // already a member: updated, not added
  EXPECT_EQ(group->m_Targets.size(), 5u);
  EXPECT_EQ(group->m_Targets[0].radius, 1.0f);
  for (int i = int(group->m_Targets.size()) - 1; i >= 0; --i) group->RemoveMember(group->m_Targets[i].target.Get());
  // The destroyed member's entry reads null and is removed by index only through its null target.
  EXPECT_LE(group->m_Targets.size(), 1u);
  EXPECT_EQ(group->FindMember(zero), -1);
}

TEST_F(CameraRigTest, EmptyGroupLeavesTheCameraWhereItIs) {
  camera->node()->SetPosition({1, 2, 3});
  engine.RunFrames(2);
  EXPECT_EQ(camera->node()->position(), glm::vec3(1, 2, 3));
}

}  // namespace
