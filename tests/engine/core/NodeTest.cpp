// Node state that is cached between changes: activity in the hierarchy and world poses.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "tests/support/TestSupport.h"

namespace {

class NodeTest : public tests::EngineTest {};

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

}  // namespace
