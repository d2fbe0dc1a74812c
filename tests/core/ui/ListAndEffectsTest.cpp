/*
 * Checks how a list turns data into child nodes, and when the tween and animation helpers call
 * back. The list copies an item template for each element and a delimiter template between
 * neighbours, then hands the element to its copy, which renders it. The fixture builds both
 * templates and the list in code, and a text snapshot of the children serves as the result to
 * compare. The tween and animation tests use the same fixture mainly for its clock, which they
 * advance in seconds.
 */
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/managers/GameManager.h"
#include "core/managers/RoutineManager.h"
#include "core/ui/AnimationUtils.h"
#include "core/ui/SimpleList.h"
#include "core/ui/SimpleListItem.h"
#include "core/ui/TweenEffects.h"
#include "engine/anim/Animation.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/core/Node.h"
#include "tests/support/TestSupport.h"

using namespace ru::tovrik::core::Utils;
using ru::tovrik::core::Utils::SimpleList::ListData;
using ru::tovrik::core::Utils::SimpleList::ListObject;
using ru::tovrik::core::Utils::SimpleList::MakeListData;
using ru::tovrik::core::Utils::SimpleList::SimpleListItem;
using List = ru::tovrik::core::Utils::SimpleList::SimpleList;

namespace listtest {

// An item that counts its renders and shows its string.
struct NameItem : SimpleListItem {
  int renders = 0;
  std::string shown;
  void UpdateInternal() override {
    ++renders;
    // Data of another type leaves the shown text as it was, though the render is still counted.
    if (auto s = Data.As<std::string>()) shown = *s;
  }
};
// An item class that forgot to render.
struct LazyItem : SimpleListItem {};

}  // namespace listtest

ENGINE_REGISTER_COMPONENT(listtest::NameItem, "listtest.NameItem");
ENGINE_REGISTER_COMPONENT(listtest::LazyItem, "listtest.LazyItem");

namespace {

using listtest::NameItem;

class ListTest : public tests::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    listNode = engine::Node::Create("List");
    engine::Node* item = engine::Node::Create("Item", listNode);
    item->AddComponent<NameItem>();
    engine::Node* delimiter = engine::Node::Create("Delimiter", listNode);
    list = listNode->AddComponent<List>();
    // Both templates are children of the list itself, so they keep indexes 0 and 1 and the copies
    // start at 2.
    list->ListItemTemplate = item;
    list->ListDelimiterTemplate = delimiter;
    // Templates made in code are awake already; hide them as the list does for loaded ones.
    list->Awake();
  }
  // Each call makes new strings and a new list, so a test of the same-data path has to keep one
  // ListData and pass it twice.
  static ListData Strings(std::vector<std::string> values) {
    std::vector<std::shared_ptr<std::string>> shared;
    for (auto& v : values) shared.push_back(std::make_shared<std::string>(v));
    return MakeListData(shared);
  }
  // Writes each child as its name, "+" if active or "-" if not, and ":" with the text if an item
  // has rendered one. A visible copy showing a reads "Item+:a", the hidden template "Item-".
  std::vector<std::string> Children() {
    std::vector<std::string> out;
    for (engine::Node* c : listNode->children()) {
      std::string name = c->name + (c->activeSelf() ? "+" : "-");
      if (auto* item = c->GetComponent<NameItem>(); item && !item->shown.empty()) name += ":" + item->shown;
      out.push_back(name);
    }
    return out;
  }
  engine::Node* listNode = nullptr;
  List* list = nullptr;
};

TEST_F(ListTest, BuildsItemsWithDelimitersBetweenThem) {
  list->SetData(Strings({"a", "b", "c"}));
  // Three items need two delimiters, so seven children stand here: two templates and five copies.
  EXPECT_EQ(Children(), (std::vector<std::string>{"Item-", "Delimiter-", "Item+:a", "Delimiter+", "Item+:b",
                                                  "Delimiter+", "Item+:c"}));
  list->SetData(Strings({"x"}));
  Frames(1);  // the old copies go at the end of the frame
  EXPECT_EQ(Children(), (std::vector<std::string>{"Item-", "Delimiter-", "Item+:x"}));
  // Null data is valid and empties the list down to its templates.
  list->SetData(nullptr);
  Frames(1);
  EXPECT_EQ(Children(), (std::vector<std::string>{"Item-", "Delimiter-"}));
}

TEST_F(ListTest, TheSameDataOrElementDoesNotRebuild) {
  ListData data = Strings({"a", "b"});
  list->SetData(data);
  size_t children = listNode->childCount();
  list->SetData(data);
  // No frame has run, so a rebuild would show: the old copies would still be there and the count
  // would grow from 5 to 8.
  EXPECT_EQ(listNode->childCount(), children);
  auto* item = listNode->GetChild(2)->GetComponent<NameItem>();
  EXPECT_EQ(item->renders, 1);
  // The item makes its own check as well: the element it already holds causes no second render.
  item->SetData((*data)[0]);
  EXPECT_EQ(item->renders, 1);
  item->SetData((*data)[1]);
  EXPECT_EQ(item->renders, 2);
  EXPECT_EQ(item->shown, "b");
}

TEST_F(ListTest, AnItemClassWithoutRenderingFails) {
  engine::Node* lazy = engine::Node::Create("Lazy");
  auto* item = lazy->AddComponent<listtest::LazyItem>();
  // The base class throws from rendering, so a forgotten override shows up on the first data it
  // gets.
  EXPECT_THROW(item->SetData(ListObject(std::make_shared<int>(1))), std::logic_error);
}

TEST_F(ListTest, ScaleUpPopsFromZeroToTheOwnScale) {
  engine::Node* node = engine::Node::Create("Pop");
  node->SetLocalScale(glm::vec3(2.0f));
  bool done = false;
  TweenEffects::ScaleUp(node, false, [&] { done = true; });
  // The zero scale is set inside the call, before any frame, so the node does not flash at full
  // size. Its own scale of 2 is remembered as the target.
  EXPECT_EQ(node->localScale(), glm::vec3(0.0f));
  Seconds(0.3);
  EXPECT_TRUE(done);
  EXPECT_NEAR(node->localScale().x, 2.0f, 1e-4f);
  TweenEffects::ScaleDown(node, true, nullptr);
  Seconds(0.3);
  EXPECT_NEAR(node->localScale().y, 0.0f, 1e-4f);
}

TEST_F(ListTest, AnimationWaitsEndAfterTheClipOrAtOnce) {
  engine::Node* root = engine::Node::Create("Root");
  // The waits take no manager as an argument, so this one is set up for them to run on.
  root->AddComponent<ru::tovrik::core::GameManager>()->AddManager<ru::tovrik::core::Managers::RoutineManager>();
  engine::Node* n = engine::Node::Create("Animated");
  auto* player = n->AddComponent<engine::Animation>();
  int calls = 0;
  AnimationUtils::WaitForAnimationCompleteWithOffset(player, [&] { ++calls; }, 0.5f);
  // The 0.5 s offset does not delay this call, because with no clip there is nothing to wait for.
  EXPECT_EQ(calls, 1);  // no clip is playing
  auto clip = std::make_shared<engine::AnimationClip>();
  clip->name = "Pop";
  clip->length = 0.5f;
  player->AddClip(clip, "Pop");
  // Without a playing clip the wait below would call back at once and spoil the timing checks.
  ASSERT_TRUE(player->Play("Pop"));
  AnimationUtils::WaitForAnimationComplete(player, [&] { ++calls; });
  Seconds(0.3);
  // 0.3 s is inside the 0.5 s clip; the next step brings the total to 0.7 s, past its end.
  EXPECT_EQ(calls, 1);
  Seconds(0.4);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(AnimationUtils::GetAnimationNameByIndex(player, 0), "Pop");
  EXPECT_EQ(AnimationUtils::GetAnimationNameByIndex(player, 1), "");
  // With a single clip the random choice has only one possible result.
  EXPECT_EQ(AnimationUtils::GetRandomAnimationName(player), "Pop");
}

}  // namespace
