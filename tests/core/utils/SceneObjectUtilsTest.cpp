/*
 * Exercises the node search, tag, layer, bounds and clearing helpers on one small tree. SetUp
 * builds that tree afresh for each test, with repeated names and tags so that the search order
 * shows in the result.
 */
#include <gtest/gtest.h>

#include "core/utils/SceneObjectUtils.h"
#include "engine/core/Node.h"
#include "engine/render/MeshRenderer.h"
#include "tests/support/TestSupport.h"

namespace {

using engine::Node;
using ru::tovrik::core::Utils::SceneObjectUtils;

class SceneObjectUtilsTest : public tests::EngineTest {
 protected:
  // root
  //   A
  //     X (tag Enemy)
  //       B "first B"
  //   B "second B" (tag Enemy)
  //   C
  //     A.dot
  void SetUp() override {
    EngineTest::SetUp();
    // The base SetUp has to come first. Nodes created without a parent are roots, so "other"
    // stands beside this tree.
    root = Node::Create("root");
    a = Node::Create("A", root);
    x = Node::Create("X", a);
    x->tag = "Enemy";
    b1 = Node::Create("B", x);
    b2 = Node::Create("B", root);
    b2->tag = "Enemy";
    c = Node::Create("C", root);
    dotted = Node::Create("A.dot", c);
    other = Node::Create("LevelsProgressPanel");
  }
  Node *root, *a, *x, *b1, *b2, *c, *dotted, *other;
};

TEST_F(SceneObjectUtilsTest, FindDescendentIsPreOrderWithTheNodeFirst) {
  EXPECT_EQ(SceneObjectUtils::FindDescendent(root, "root"), root);
  EXPECT_EQ(SceneObjectUtils::FindDescendent(root, "B"), b1);  // the earlier sibling's subtree wins
  EXPECT_EQ(SceneObjectUtils::FindDescendent(root, "b"), nullptr);
  EXPECT_EQ(SceneObjectUtils::FindDescendent(nullptr, "B"), nullptr);
}

TEST_F(SceneObjectUtilsTest, PathsSearchBelowEachHit) {
  // Each name is looked for at any depth below the node found for the one before it, so X may be
  // left out of the path.
  EXPECT_EQ(SceneObjectUtils::FindDescendentByPath(root, "A.B"), b1);  // a grandchild of A
  EXPECT_EQ(SceneObjectUtils::FindDescendentByPath(c, "A.B"), nullptr);
  // The path is cut at its dots, giving "C", "A" and "dot", and no part can equal "A.dot".
  EXPECT_EQ(SceneObjectUtils::FindDescendentByPath(root, "C.A.dot"), nullptr);  // dotted names are unreachable
  EXPECT_EQ(SceneObjectUtils::FindDescendentByPathOnRoot("LevelsProgressPanel"), other);
  // X is not a root itself; the search starts from the scene's roots and goes down.
  EXPECT_EQ(SceneObjectUtils::FindDescendentByPathOnRoot("X.B"), b1);
}

TEST_F(SceneObjectUtilsTest, TagsExcludeTheParentAndRoots) {
  EXPECT_EQ(SceneObjectUtils::FindObjectsWithTag(root, "Enemy"), (std::vector<Node*>{x, b2}));
  EXPECT_TRUE(SceneObjectUtils::FindObjectsWithTag(b2, "Enemy").empty());
  // Tagged, but a root, so the scene-wide search below still finds only the same two nodes.
  other->tag = "Enemy";
  EXPECT_EQ(SceneObjectUtils::FindObjectsWithTag("Enemy"), (std::vector<Node*>{x, b2}));
}

TEST_F(SceneObjectUtilsTest, LayersBoundsAndClearing) {
  // The layer spreads through the subtree, down to b1 two levels below, and leaves the parent
  // alone.
  SceneObjectUtils::MoveToLayer(a, 9);
  EXPECT_EQ(b1->layer(), 9);
  EXPECT_EQ(root->layer(), 0);

  auto* box = Node::Create("Box");
  box->SetLocalPosition({6, 0, 0});
  box->SetLocalScale({2, 2, 2});  // the unit cube spans x in [5, 7]
  box->AddComponent<engine::MeshRenderer>()->mesh = "Cube";
  auto bounds = SceneObjectUtils::GetBoundsFromRenderer(box);
  // The minimum is 0 and not 5, because the bounds take in the origin as well as the cube.
  EXPECT_NEAR(bounds.min().x, 0.0f, 1e-4f);
  EXPECT_NEAR(bounds.max().x, 7.0f, 1e-4f);

  SceneObjectUtils::Clear(b1);  // no children: nothing happens
  // The children stay counted until the frame ends, while ClearImmediate further down needs no
  // frame.
  SceneObjectUtils::Clear(root);
  EXPECT_EQ(root->childCount(), 3u);  // at the end of the frame
  Frames(1);
  EXPECT_EQ(root->childCount(), 0u);
  auto* d = Node::Create("D", c = Node::Create("C2"));
  (void)d;
  SceneObjectUtils::ClearImmediate(c);
  EXPECT_EQ(c->childCount(), 0u);
}

}  // namespace
