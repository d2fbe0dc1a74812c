#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "packages/rope/Rope.h"
#include "packages/rope/RopeAttachment.h"

using namespace engine;

namespace {

class RopeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ceiling = Node::Create("Ceiling");
    ceiling->SetPosition({0, 5.25f, 0});
    ceiling->AddComponent<BoxCollider>()->SetSize({2, 0.5f, 2});
    load = Node::Create("Load");
    load->SetPosition({0, 2.75f, 0});
    load->AddComponent<BoxCollider>()->SetSize({0.5f, 0.5f, 0.5f});
    load->AddComponent<Rigidbody>()->SetMass(2.0f);
    // Built inactive and activated once set up, as a template instance is.
    Node* ropeNode = Node::Create("Rope");
    ropeNode->SetActive(false);
    ropeNode->SetPosition({0, 5, 0});
    rope = ropeNode->AddComponent<rope::Rope>();
    rope->EndPoint = {0, -2, 0};
    rope->Segments = 8;
    top = Attach(ropeNode, ceiling, false);
    bottom = Attach(ropeNode, load, true);
    ropeNode->SetActive(true);
  }
  rope::RopeAttachment* Attach(Node* on, Node* target, bool atEnd) {
    auto* a = on->AddComponent<rope::RopeAttachment>();
    a->SourceRope = rope;
    a->Target = target;
    a->AtEnd = atEnd;
    return a;
  }
  Engine engine;
  Node* ceiling = nullptr;
  Node* load = nullptr;
  rope::Rope* rope = nullptr;
  rope::RopeAttachment* top = nullptr;
  rope::RopeAttachment* bottom = nullptr;
};

TEST_F(RopeTest, RopeHoldsItsLoadAndDropsItWhenTheAttachmentIsDisabled) {
  ASSERT_EQ(rope->linkCount(), 8);
  EXPECT_EQ(rope->GetLink(0)->node()->tag, "Rope");
  EXPECT_EQ(rope->GetLink(0)->node()->layer(), 10);
  EXPECT_TRUE(top->attached());
  EXPECT_TRUE(bottom->attached());
  engine.RunFor(2.0);
  EXPECT_GT(load->position().y, 2.2f);  // hangs (the chain stretches a little under the load)
  EXPECT_LT(load->position().y, 2.9f);
  auto line = rope->positions();
  ASSERT_EQ(line.size(), 9u);
  EXPECT_NEAR(line.front().y, 5.0f, 0.05f);
  EXPECT_NEAR(glm::length(line.back() - (load->position() + glm::vec3(0, 0.25f, 0))), 0.0f, 0.1f);

  top->SetEnabled(false);
  EXPECT_FALSE(top->attached());
  engine.RunFor(1.0);
  EXPECT_LT(load->position().y, -1.0f);
  EXPECT_LT(rope->GetLink(0)->node()->position().y, 2.0f);  // the rope falls with it
}

// A load swinging hard on the rope (the tension at the bottom of the swing is several times its weight)
// stretches it little: the solver's passes, ended early once they converge, still hold the links.
TEST_F(RopeTest, ASwingingLoadStretchesTheRopeLittle) {
  engine.RunFor(1.0);
  load->GetComponent<engine::Rigidbody>()->SetVelocity({6, 0, 0});
  float longest = 0.0f, gap = 0.0f;
  for (int frame = 0; frame < 120; ++frame) {
    engine.RunFrames(1);
    auto line = rope->positions();
    longest = std::max(longest, glm::length(line.back() - line.front()));
    for (size_t i = 1; i < line.size(); ++i) gap = std::max(gap, glm::length(line[i] - line[i - 1]));
  }
  EXPECT_LT(longest, 2.0f * 1.1f);  // 2 m of rope (6.5 % longer at the bottom of the swing today)
  EXPECT_LT(gap, 0.25f * 1.25f);    // eight 0.25 m links (16 % at the load today)
}

TEST_F(RopeTest, DeactivatingTheAttachmentNodeReleasesToo) {
  Node* holder = Node::Create("Holder");
  holder->SetActive(false);
  Attach(holder, ceiling, false);
  holder->SetActive(true);
  top->SetEnabled(false);
  engine.RunFor(1.0);
  EXPECT_GT(load->position().y, 2.3f);  // still held by the second attachment
  holder->SetActive(false);
  engine.RunFor(1.0);
  EXPECT_LT(load->position().y, -1.0f);
}

}  // namespace
