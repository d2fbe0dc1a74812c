// Pointer dragging of bodies through a spring under the pointer.
#include <gtest/gtest.h>

#include "engine/core/Node.h"
#include "engine/input/Input.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SpringJoint.h"
#include "engine/render/Camera.h"
#include "game/core/utils/DragRigidbody.h"
#include "tests/support/TestSupport.h"

using namespace ru::tovrik::game;

class DragRigidbodyTest : public tests::EngineTest {};

TEST_F(DragRigidbodyTest, PressingOnABodyDragsItAndReleasingLetsGo) {
  engine::Node* cameraNode = engine::Node::Create("Main Camera");
  cameraNode->tag = "MainCamera";
  cameraNode->SetPosition({0, 0, -10});
  auto* camera = cameraNode->AddComponent<engine::Camera>();
  auto* dragger = cameraNode->AddComponent<DragRigidbody>();
  engine::Node* crate = engine::Node::Create("Crate");
  crate->AddComponent<engine::BoxCollider>();
  auto* body = crate->AddComponent<engine::Rigidbody>();
  // Without gravity the crate stays in the line of the pointer until it is grabbed, and its later
  // movement comes from the spring.
  body->SetUseGravity(false);
  body->SetDrag(0.5f);
  Frames(2);

  auto& input = E().Service<engine::Input>();
  // Projecting the world position through the camera puts the pointer on the crate whatever the
  // picture size.
  glm::vec2 onCrate = glm::vec2(camera->WorldToScreenPoint({0, 0, 0}));
  input.QueuePointer({0, engine::PointerPhase::Down, onCrate});
  Frames(1);
  ASSERT_NE(dragger->springJoint(), nullptr);
  EXPECT_EQ(dragger->springJoint()->connectedBody(), body);
  EXPECT_EQ(dragger->springJoint()->node()->name, "Rigidbody dragger");
  // Holding replaces the body's own drag of 0.5 with 10. The dragger must remember the old value,
  // which is checked after the release.
  EXPECT_FLOAT_EQ(body->drag(), 10.0f);  // held: the dragger's drag

  glm::vec2 right = glm::vec2(camera->WorldToScreenPoint({2, 0, 0}));
  // One move event is queued and then two seconds pass, so the spring must keep pulling towards
  // the last pointer position without new input.
  input.QueuePointer({0, engine::PointerPhase::Move, right});
  Seconds(2.0);
  EXPECT_GT(crate->position().x, 1.0f);
  // Held at the grab distance from the camera: on a sphere around it, so a little nearer than before.
  EXPECT_NEAR(crate->position().z, -0.4f, 0.4f);

  input.QueuePointer({0, engine::PointerPhase::Up, right});
  Frames(2);
  // Releasing clears the connected body but keeps the joint, so a null joint is no test for
  // "nothing held" after the first grab.
  EXPECT_EQ(dragger->springJoint()->connectedBody(), nullptr);
  EXPECT_FLOAT_EQ(body->drag(), 0.5f);
}

TEST_F(DragRigidbodyTest, KinematicBodiesAndEmptySpaceAreNotGrabbed) {
  engine::Node* cameraNode = engine::Node::Create("Main Camera");
  cameraNode->tag = "MainCamera";
  cameraNode->SetPosition({0, 0, -10});
  auto* camera = cameraNode->AddComponent<engine::Camera>();
  auto* dragger = cameraNode->AddComponent<DragRigidbody>();
  engine::Node* wall = engine::Node::Create("Wall");
  wall->AddComponent<engine::BoxCollider>();
  wall->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
  Frames(2);
  auto& input = E().Service<engine::Input>();
  // The first point lies on the kinematic wall, the second in empty space. Each press is released
  // again so that the next one counts as new.
  for (glm::vec3 at : {glm::vec3(0, 0, 0), glm::vec3(5, 5, 0)}) {
    glm::vec2 screen = glm::vec2(camera->WorldToScreenPoint(at));
    input.QueuePointer({0, engine::PointerPhase::Down, screen});
    Frames(1);
    input.QueuePointer({0, engine::PointerPhase::Up, screen});
    Frames(1);
  }
  // The joint first appears with a successful grab, so null here means that neither press got that
  // far.
  EXPECT_EQ(dragger->springJoint(), nullptr);
}
