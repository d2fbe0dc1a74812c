// Node state that is cached between changes: activity in the hierarchy and world poses.
#include <cmath>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>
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

// The world pose from the local values alone, as a full 4x4 product per level and quaternions multiplied
// from the node up: what the remembered world pose must equal bit for bit after any change above it.
glm::mat4 FreshMatrix(const engine::Node* n) {
  glm::mat4 local = glm::translate(glm::mat4(1.0f), n->localPosition()) * glm::mat4_cast(n->localRotation()) *
                    glm::scale(glm::mat4(1.0f), n->localScale());
  return n->parent() ? FreshMatrix(n->parent()) * local : local;
}
glm::quat FreshRotation(const engine::Node* n) {
  glm::quat q = n->localRotation();
  for (const engine::Node* p = n->parent(); p; p = p->parent()) q = p->localRotation() * q;
  return glm::normalize(q);
}

TEST_F(NodeTest, RememberedWorldPoseFollowsEveryChangeAbove) {
  auto* root = engine::Node::Create("Root");
  auto* mid = engine::Node::Create("Mid", root);
  auto* leaf = engine::Node::Create("Leaf", mid);
  auto* other = engine::Node::Create("Other");
  root->SetLocalPosition({1.5f, -2.25f, 3.125f});
  root->SetLocalEulerAngles({10, 20, 30});
  mid->SetLocalScale({1.5f, 0.75f, 2.0f});
  mid->SetLocalPosition({0.3f, 0.7f, -1.1f});
  leaf->SetLocalPosition({0.2f, 1.3f, 0.4f});
  leaf->SetLocalEulerAngles({-35, 5, 12});
  other->SetLocalPosition({-4, 1, 2});
  other->SetLocalEulerAngles({0, -70, 15});

  const std::vector<std::pair<const char*, std::function<void()>>> changes = {
      {"nothing", [] {}},
      {"root turned", [&] { root->SetLocalRotation(glm::angleAxis(0.9f, glm::normalize(glm::vec3(1, 2, 3)))); }},
      {"root moved", [&] { root->SetLocalPosition({-3, 0.5f, 7}); }},
      {"mid scaled", [&] { mid->SetLocalScale({0.5f, 2.5f, 1.25f}); }},
      {"mid posed in world", [&] { mid->SetPositionAndRotation({2, 3, 4}, glm::angleAxis(-0.4f, glm::vec3(0, 1, 0))); }},
      {"mid local pose", [&] { mid->SetLocalPositionAndRotation({0.1f, 0.2f, 0.3f}, glm::angleAxis(1.1f, glm::vec3(1, 0, 0))); }},
      {"mid moved under other", [&] { mid->SetParent(other, false); }},
      {"mid moved back keeping its pose", [&] { mid->SetParent(root, true); }},
      {"leaf made a root", [&] { leaf->SetParent(nullptr, true); }},
      {"leaf under mid again", [&] { leaf->SetParent(mid, false); }},
      {"root rotated about a point", [&] { root->RotateAround({1, 1, 1}, {0, 0, 1}, 33); }},
  };
  for (const auto& [what, change] : changes) {
    SCOPED_TRACE(what);
    // Read every node first so that each answer is remembered before the change.
    for (const engine::Node* n : {root, mid, leaf}) {
      (void)n->localToWorldMatrix();
      (void)n->worldToLocalMatrix();
      (void)n->rotation();
    }
    change();
    for (const engine::Node* n : {root, mid, leaf}) {
      glm::mat4 fresh = FreshMatrix(n);
      for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) EXPECT_EQ(n->localToWorldMatrix()[c][r], fresh[c][r]) << n->name << " [" << c << "][" << r << "]";
      EXPECT_EQ(n->worldToLocalMatrix(), glm::inverse(fresh)) << n->name;
      glm::quat freshRotation = FreshRotation(n), remembered = n->rotation();
      EXPECT_EQ(std::memcmp(&remembered, &freshRotation, sizeof freshRotation), 0) << n->name;
    }
  }
}

}  // namespace
