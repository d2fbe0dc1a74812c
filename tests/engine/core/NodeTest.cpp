// Node state that is cached between changes: activity in the hierarchy and world poses.
#include <cmath>

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "tests/support/TestSupport.h"

namespace {

class NodeTest : public tests::EngineTest {};

class Part : public engine::Behaviour {};
class OtherPart : public engine::Behaviour {};

TEST_F(NodeTest, ActivityFollowsEveryChangeAboveANode) {
  auto* a = engine::Node::Create("A");
  auto* b = engine::Node::Create("B", a);
  auto* leaf = engine::Node::Create("Leaf", b);
  auto* off = engine::Node::Create("Off");
  off->SetActive(false);
  ASSERT_TRUE(leaf->activeInHierarchy());  // read once so it is cached

  a->SetActive(false);
  EXPECT_FALSE(leaf->activeInHierarchy());
  a->SetActive(true);
  EXPECT_TRUE(leaf->activeInHierarchy());

  b->SetParent(off);  // moved under an inactive root
  EXPECT_FALSE(leaf->activeInHierarchy());
  EXPECT_FALSE(b->activeInHierarchy());
  b->SetParent(nullptr);  // a root of its own again
  EXPECT_TRUE(leaf->activeInHierarchy());
  leaf->SetParent(off);
  EXPECT_FALSE(leaf->activeInHierarchy());
  EXPECT_TRUE(b->activeInHierarchy());
}

TEST_F(NodeTest, PoseWriteMatchesSeparateWritesAndMovesTheSubtree) {
  auto* parent = engine::Node::Create("P");
  parent->SetLocalPosition({1, 2, 3});
  parent->SetLocalEulerAngles({0, 90, 0});
  parent->SetLocalScale({2, 2, 2});
  auto* both = engine::Node::Create("Both", parent);
  auto* apart = engine::Node::Create("Apart", parent);
  auto* child = engine::Node::Create("Child", both);
  child->SetLocalPosition({0, 1, 0});
  glm::vec3 childBefore = child->position();
  uint64_t versionBefore = child->transformVersion();

  glm::vec3 p{4, -1, 2};
  glm::quat q = glm::angleAxis(0.7f, glm::normalize(glm::vec3(1, 1, 0)));
  both->SetPositionAndRotation(p, q);
  apart->SetPosition(p);
  apart->SetRotation(q);

  EXPECT_NEAR(glm::distance(both->localPosition(), apart->localPosition()), 0.0f, 1e-5f);
  EXPECT_NEAR(glm::abs(glm::dot(both->localRotation(), apart->localRotation())), 1.0f, 1e-5f);
  EXPECT_NEAR(glm::distance(both->position(), p), 0.0f, 1e-4f);
  EXPECT_NE(child->transformVersion(), versionBefore);
  EXPECT_GT(glm::distance(child->position(), childBefore), 0.1f);
  EXPECT_NEAR(glm::distance(child->position(), both->TransformPoint({0, 1, 0})), 0.0f, 1e-5f);
}

// Lookups by type are remembered per node: every add and destroy must show in the next answer, for the
// exact type, a base type and a type that was absent before.
TEST_F(NodeTest, LookupsByTypeFollowAddsAndDestroys) {
  auto* parent = engine::Node::Create("Parent");
  auto* node = engine::Node::Create("N", parent);
  EXPECT_EQ(node->GetComponent<engine::Behaviour>(), nullptr);  // absence remembered
  EXPECT_EQ(node->GetComponent<Part>(), nullptr);

  auto* first = node->AddComponent<OtherPart>();
  auto* second = node->AddComponent<Part>();
  EXPECT_EQ(node->GetComponent<engine::Behaviour>(), first);
  EXPECT_EQ(node->GetComponent<Part>(), second);
  EXPECT_EQ(node->GetComponents<engine::Behaviour>().size(), 2u);
  EXPECT_EQ(parent->GetComponentInChildren<Part>(), second);

  engine::Destroy(first);  // takes effect at the end of the frame: still found until then
  EXPECT_EQ(node->GetComponent<engine::Behaviour>(), first);
  Frames(1);
  EXPECT_EQ(node->GetComponent<engine::Behaviour>(), second);
  EXPECT_EQ(node->GetComponent<OtherPart>(), nullptr);

  engine::DestroyImmediate(second);
  EXPECT_EQ(node->GetComponent<engine::Behaviour>(), nullptr);
  EXPECT_EQ(node->GetComponent<Part>(), nullptr);
  EXPECT_TRUE(parent->GetComponentsInChildren<engine::Behaviour>().empty());
  auto* again = node->AddComponent<Part>();
  EXPECT_EQ(node->GetComponentInParent<engine::Behaviour>(), again);
}

// The combined local write skips an identical pose (bit for bit) and marks a changed one like two writes.
TEST_F(NodeTest, LocalPoseWriteMarksOnlyARealChange) {
  auto* node = engine::Node::Create("N");
  auto* child = engine::Node::Create("Child", node);
  child->SetLocalPosition({0, 1, 0});
  glm::quat q = glm::angleAxis(0.5f, glm::vec3(0, 1, 0));
  node->SetLocalPositionAndRotation({1, 0, 0}, q);
  EXPECT_NEAR(glm::distance(child->position(), glm::vec3(1, 1, 0)), 0.0f, 1e-5f);

  uint64_t version = child->transformVersion();
  node->SetLocalPositionAndRotation(node->localPosition(), node->localRotation());
  EXPECT_EQ(child->transformVersion(), version);

  node->SetLocalPositionAndRotation({-0.0f, 0, 0}, node->localRotation());  // a signed zero is a change
  EXPECT_NE(child->transformVersion(), version);
  EXPECT_TRUE(std::signbit(node->localPosition().x));
  node->SetLocalPositionAndRotation({2, 0, 0}, glm::quat(1, 0, 0, 0));
  EXPECT_NEAR(glm::distance(child->position(), glm::vec3(2, 1, 0)), 0.0f, 1e-5f);
}

}  // namespace
