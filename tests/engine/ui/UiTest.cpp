/*
 * Drives the UI classes through a live Engine: node trees are built in code or from a prefab,
 * input is queued or settings are changed, and the tests then check the resulting corners, clicks,
 * values or draw lists. Sizes are in canvas units at a 720 x 1280 reference, so units equal pixels
 * until a test changes the screen size or the reference resolution. Layout groups take effect in a
 * layout pass, either a direct Canvas::ForceUpdateCanvases call or one made during a frame. Queued
 * pointer events are likewise handled when a frame runs, so the order is build, queue, run, then
 * check.
 */
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/assets/Prefab.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/input/Input.h"
#include "engine/json/Json.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/UiDrawList.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiSystem.h"
#include "tests/support/UiTap.h"

using namespace engine;

namespace {

// The raycaster is what lets taps reach the canvas's content: BlockedTapsDoNothing disables it and
// the tap falls through to the canvas below. A null parent makes the canvas a root node.
Node* MakeCanvas(const std::string& name, int sortingOrder, Node* parent = nullptr) {
  Node* n = Node::Create(name, parent);
  auto* c = n->AddComponent<Canvas>();
  c->sortingOrder = sortingOrder;
  n->AddComponent<GraphicRaycaster>();
  return n;
}
// A child rectangle with point anchors at the parent's centre.
Node* MakeRect(Node* parent, const std::string& name, glm::vec2 position, glm::vec2 size) {
  Node* n = Node::Create(name, parent);
  auto* rt = n->AddComponent<RectTransform>();
  rt->SetAnchoredPosition(position);
  rt->SetSizeDelta(size);
  return n;
}
// The image gives the button a surface that taps can hit. The handler keeps the raw counter
// pointer, so the counter must outlive the button; several buttons may share one counter, as the
// scroll test's items do.
Button* MakeButton(Node* parent, const std::string& name, glm::vec2 position, glm::vec2 size, int* clicks) {
  Node* n = MakeRect(parent, name, position, size);
  n->AddComponent<Image>();
  auto* b = n->AddComponent<Button>();
  b->onClick.Add([clicks] { ++*clicks; });
  return b;
}
// Screen point of a canvas point (reference 720 x 1280 on the default 720 x 1280 screen: the same scale).
glm::vec2 Screen(glm::vec2 canvasPoint) { return canvasPoint + glm::vec2(360.0f, 640.0f); }

// GoogleTest builds a new fixture object for each test, so nodes, services and screen size start
// fresh with its Engine. Console logging is off while a test runs and back on afterwards, because
// the switch is static and would otherwise outlast the test.
class UiTest : public ::testing::Test {
 protected:
  void SetUp() override { Log::SetConsoleEnabled(false); }
  void TearDown() override { Log::SetConsoleEnabled(true); }
  Engine engine;
};

// The match weight blends the width and height ratios geometrically. A 1440 x 1280 screen has
// ratios 2 and 1, and weight 0.5 gives 2^0.5 * 1^0.5 = 1.41421, where a plain average would give
// 1.5. Weight 0 uses the width alone and weight 1 the height alone, as the two 1080 x 1280 rows
// show.
TEST(CanvasScale, ScaleFollowsTheWeightedScreenRatio) {
  struct Case {
    glm::vec2 screen;
    float match;
    float expected;
  } cases[] = {
      {{720, 1280}, 0.5f, 1.0f},   {{1440, 2560}, 0.0f, 2.0f}, {{1080, 1280}, 0.0f, 1.5f},
      {{1080, 1280}, 1.0f, 1.0f},  {{1440, 1280}, 0.5f, 1.41421f},
  };
  for (auto& c : cases)
    EXPECT_NEAR(Canvas::ComputeScaleFactor(CanvasScaleMode::ScaleWithScreenSize, c.screen, {720, 1280}, c.match, 1.0f),
                c.expected, 1e-4f)
        << c.screen.x << "x" << c.screen.y << " match " << c.match;
  // Constant pixel size ignores the screen and the reference and returns the last argument.
  EXPECT_FLOAT_EQ(Canvas::ComputeScaleFactor(CanvasScaleMode::ConstantPixelSize, {100, 100}, {720, 1280}, 0.5f, 2.0f), 2.0f);
  // A screen with no size yet falls back to 1, so the layout never gets a zero or undefined scale.
  EXPECT_FLOAT_EQ(Canvas::ComputeScaleFactor(CanvasScaleMode::ScaleWithScreenSize, {0, 0}, {720, 1280}, 0.5f, 1.0f), 1.0f);
}

TEST_F(UiTest, AnchorsPivotAndScreenScalingPlaceTheCorners) {
  engine.Service<Input>().SetScreenSize(1440, 2560);  // twice the reference: 2 pixels per unit
  Node* canvas = MakeCanvas("Canvas", 0);
  // Stretched over the top half with a 20-unit margin.
  Node* panel = Node::Create("Panel", canvas);
  auto* rt = panel->AddComponent<RectTransform>();
  // In units the anchors span (0, 640) to (720, 1280). A size delta of -40 takes 20 off each side
  // around the centred pivot, which leaves (20, 660) to (700, 1260), or (40, 1320) to (1400, 2520)
  // in pixels. Corner 0 is the bottom left and corner 2 the top right.
  rt->SetAnchors({0.0f, 0.5f}, {1.0f, 1.0f});
  rt->SetSizeDelta({-40.0f, -40.0f});
  auto corners = rt->GetWorldCorners();
  EXPECT_NEAR(corners[0].x, 40.0f, 1e-3f);
  EXPECT_NEAR(corners[0].y, 1280.0f + 40.0f, 1e-3f);
  EXPECT_NEAR(corners[2].x, 1440.0f - 40.0f, 1e-3f);
  EXPECT_NEAR(corners[2].y, 2560.0f - 40.0f, 1e-3f);

  // A child pinned to the panel's top-right corner by its pivot, scaled 2x by its node.
  Node* badge = Node::Create("Badge", panel);
  auto* b = badge->AddComponent<RectTransform>();
  b->SetAnchors({1.0f, 1.0f}, {1.0f, 1.0f});
  b->SetPivot({1.0f, 1.0f});
  b->SetSizeDelta({50.0f, 30.0f});
  // Node scale multiplies canvas scale: 50 x 30 units become 50 * 2 * 2 = 200 by 30 * 2 * 2 = 120
  // pixels. Scaling happens about the pivot, so the top-right corner stays on the panel's corner
  // and the badge grows down and to the left.
  badge->SetLocalScale({2.0f, 2.0f, 1.0f});
  auto bc = b->GetWorldCorners();
  EXPECT_NEAR(bc[2].x, 1400.0f, 1e-3f);
  EXPECT_NEAR(bc[2].y, 2520.0f, 1e-3f);
  EXPECT_NEAR(bc[0].x, 1400.0f - 200.0f, 1e-3f);
  EXPECT_NEAR(bc[0].y, 2520.0f - 120.0f, 1e-3f);
  // The badge covers x 1200 to 1400 and y 2400 to 2520, so the second point misses by 10 pixels
  // above the top edge.
  EXPECT_TRUE(b->ContainsScreenPoint({1300.0f, 2500.0f}));
  EXPECT_FALSE(b->ContainsScreenPoint({1300.0f, 2530.0f}));
}

// Corners are remembered between calls: after each change below, a rectangle asked before the change
// must answer exactly like an identical one built after it, and the change must move the answer.
TEST_F(UiTest, RememberedCornersFollowEveryInputOfTheLayout) {
  struct Tree {
    Node *canvas, *panel, *other, *badge;
  };
  auto build = [] {
    Tree t;
    t.canvas = MakeCanvas("Canvas", 0);
    t.panel = MakeRect(t.canvas, "Panel", {10, 20}, {300, 200});
    t.other = MakeRect(t.canvas, "Other", {-100, -50}, {80, 60});
    t.badge = MakeRect(t.panel, "Badge", {5, 5}, {40, 30});
    // With these anchors the badge is as wide as the panel plus 40 and half as high plus 30, at
    // first 340 x 130. A change to the panel's size or anchors must therefore reach the badge's
    // remembered corners too.
    t.badge->GetComponent<RectTransform>()->SetAnchors({0, 0}, {1, 0.5f});  // follows the panel's size
    return t;
  };
  auto rt = [](Node* n) { return n->GetComponent<RectTransform>(); };
  struct Step {
    const char* what;
    std::function<void(Tree&)> apply;
  };
  Input& input = engine.Service<Input>();
  // The steps accumulate: each one is applied on top of those before it, so their order matters
  // and a new step must still move the badge from wherever the earlier ones left it.
  std::vector<Step> steps = {
      {"parent size", [&](Tree& t) { rt(t.panel)->SetSizeDelta({500, 100}); }},
      {"parent anchors", [&](Tree& t) { rt(t.panel)->SetAnchors({0, 0}, {0.5f, 1}); }},
      {"own pivot", [&](Tree& t) { rt(t.badge)->SetPivot({0, 1}); }},
      {"own anchors", [&](Tree& t) { rt(t.badge)->SetAnchorMax({1, 1}); }},
      {"own position", [&](Tree& t) { rt(t.badge)->SetAnchoredPosition({-7, 3}); }},
      {"parent node scale", [&](Tree& t) { t.panel->SetLocalScale({2, 0.5f, 1}); }},
      {"own node rotation", [&](Tree& t) { t.badge->SetLocalEulerAngles({0, 0, 30}); }},
      {"press feedback", [&](Tree& t) { rt(t.badge)->SetFeedbackScale(0.9f); }},
      {"screen size", [&](Tree&) { input.SetScreenSize(1080, 1920); }},
      {"canvas setting written directly, then a layout pass",
       [&](Tree& t) {
         // This is a plain field write with no setter to notice it, so the corners need not follow
         // until the layout pass on the next line.
         t.canvas->GetComponent<Canvas>()->referenceResolution = {360, 640};
         Canvas::ForceUpdateCanvases();
       }},
      {"new parent", [&](Tree& t) { t.badge->SetParent(t.other, false); }},
  };
  // Both variants of the call are joined into one list, so a stale answer from either fails the
  // comparison, while a step counts as having moved the corners if at least one variant changed.
  auto corners = [&](Tree& t) {
    auto a = rt(t.badge)->GetWorldCorners(false), b = rt(t.badge)->GetWorldCorners(true);
    std::vector<glm::vec3> all(a.begin(), a.end());
    all.insert(all.end(), b.begin(), b.end());
    return all;
  };
  Tree asked = build();
  for (size_t i = 0; i < steps.size(); ++i) {
    // This read also fills the remembered value that the step has to invalidate. Without it the
    // tree might compute its corners for the first time after the change, and a stale answer could
    // not show.
    std::vector<glm::vec3> before = corners(asked);  // remembered now: nothing else changes until the step
    steps[i].apply(asked);
    std::vector<glm::vec3> now = corners(asked);
    // The fresh tree starts from the default screen, as the first tree did, and the replay below
    // sets 1080 x 1920 again once the screen size step is included. The corners in now must be
    // read before this reset, which would move them.
    input.SetScreenSize(720, 1280);
    Tree fresh = build();
    for (size_t j = 0; j <= i; ++j) steps[j].apply(fresh);
    // Exact equality is intended: both trees have gone through the same settings, so even rounding
    // should agree.
    EXPECT_EQ(now, corners(fresh)) << steps[i].what;
    EXPECT_NE(now, before) << steps[i].what << " did not move the corners";
    // The comparison tree goes away at once, so the trees of earlier rounds do not pile up beside
    // the one being tested.
    DestroyImmediate(fresh.canvas);
  }
}

// Fitting replaces the list's width of 100 with left padding 10, A 50, spacing 8, B 70 and right
// padding 20, which is 158. Had the hidden child counted, it would have added 500 and another
// spacing of 8.
TEST_F(UiTest, LayoutGroupArrangesWithPaddingSpacingAlignmentAndFitsContent) {
  Node* canvas = MakeCanvas("Canvas", 0);
  Node* list = MakeRect(canvas, "List", {0, 0}, {100, 200});
  auto* layout = list->AddComponent<LayoutGroup>();
  layout->direction = LayoutDirection::Horizontal;
  layout->padding = {10, 20, 5, 5};
  layout->spacing = 8;
  layout->childAlignment = TextAnchor::MiddleLeft;
  layout->fitContent = true;
  Node* a = MakeRect(list, "A", {0, 0}, {50, 100});
  Node* hidden = MakeRect(list, "Hidden", {0, 0}, {500, 100});
  hidden->SetActive(false);
  Node* b = MakeRect(list, "B", {0, 0}, {70, 40});
  Canvas::ForceUpdateCanvases();
  auto* listRt = list->GetComponent<RectTransform>();
  EXPECT_FLOAT_EQ(listRt->rect().width, 10 + 50 + 8 + 70 + 20);  // inactive children take no room
  auto lc = listRt->GetWorldCorners();
  auto ac = a->GetComponent<RectTransform>()->GetWorldCorners();
  auto bc = b->GetComponent<RectTransform>()->GetWorldCorners();
  EXPECT_NEAR(ac[0].x - lc[0].x, 10.0f, 1e-3f);
  // Corner 3 is A's bottom right and corner 0 is B's bottom left, so their difference is the gap
  // between the two children.
  EXPECT_NEAR(bc[0].x - ac[3].x, 8.0f, 1e-3f);
  // Middle alignment centres each child vertically.
  EXPECT_NEAR((ac[0].y + ac[1].y) * 0.5f, (lc[0].y + lc[1].y) * 0.5f, 1e-3f);
  // Top and bottom padding are equal, so the middle of the padded area is also the middle of the
  // list, whatever the child's height.
  EXPECT_NEAR((bc[0].y + bc[1].y) * 0.5f, (lc[0].y + lc[1].y) * 0.5f, 1e-3f);
}

// The groups each canvas holds are remembered between layouts: one added, enabled, disabled or moved in
// later must be arranged (or left alone) from the next layout on.
TEST_F(UiTest, LayoutGroupsAddedOrSwitchedLaterAreArrangedFromTheNextLayout) {
  Node* canvas = MakeCanvas("Canvas", 0);
  Node* elsewhere = MakeCanvas("Elsewhere", 1);
  Canvas::ForceUpdateCanvases();  // the canvases' (empty) lists are known now
  Node* list = MakeRect(canvas, "List", {0, 0}, {100, 200});
  Node* item = MakeRect(list, "Item", {0, 0}, {40, 40});
  auto* itemRt = item->GetComponent<RectTransform>();
  auto* layout = list->AddComponent<LayoutGroup>();
  layout->padding = {10, 0, 10, 0};
  Canvas::ForceUpdateCanvases();
  EXPECT_EQ(itemRt->anchorMin(), glm::vec2(0.0f, 1.0f));  // placed from the list's top-left
  // The position is that of the item's centre: left padding 10 plus half of its 40-unit width is
  // 30, and top padding 10 plus half its height is 30 downwards, hence the minus sign.
  EXPECT_EQ(itemRt->anchoredPosition(), glm::vec2(30.0f, -30.0f));

  layout->SetEnabled(false);
  // The padding changes while the group is off, so a group that was still being arranged would
  // show itself by moving the item to 40.
  layout->padding = {20, 0, 20, 0};
  Canvas::ForceUpdateCanvases();
  EXPECT_EQ(itemRt->anchoredPosition(), glm::vec2(30.0f, -30.0f));  // a disabled group moves nothing
  layout->SetEnabled(true);
  Canvas::ForceUpdateCanvases();
  EXPECT_EQ(itemRt->anchoredPosition(), glm::vec2(40.0f, -40.0f));

  // The group moves to a canvas whose list was already remembered as empty. With no padding only
  // the half size of 20 is left, so the old (40, -40) would mean that neither canvas arranged it.
  list->SetParent(elsewhere);
  layout->padding = {0, 0, 0, 0};
  Canvas::ForceUpdateCanvases();
  EXPECT_EQ(itemRt->anchoredPosition(), glm::vec2(20.0f, -20.0f));  // arranged under its new canvas
  // Destroying at once takes the component out before the next pass, and the pointer is cleared
  // because it no longer refers to anything. A group still on some canvas's list would pull the
  // item back from (5, 5) to (20, -20).
  DestroyImmediate(layout);
  layout = nullptr;
  itemRt->SetAnchoredPosition({5, 5});
  Canvas::ForceUpdateCanvases();
  EXPECT_EQ(itemRt->anchoredPosition(), glm::vec2(5.0f, 5.0f));
}

// The two buttons cover the same area, so the sorting order alone decides between them.
TEST_F(UiTest, TapClicksTheTopmostButtonOnly) {
  Node* low = MakeCanvas("Low", 10);
  Node* high = MakeCanvas("High", 20);
  int lowClicks = 0, highClicks = 0, laterClicks = 0;
  MakeButton(low, "LowButton", {0, 0}, {200, 100}, &lowClicks);
  MakeButton(high, "HighButton", {0, 0}, {200, 100}, &highClicks);
  tests::TapAt(engine, Screen({0, 0}));
  EXPECT_EQ(highClicks, 1);
  EXPECT_EQ(lowClicks, 0);
  // Within one canvas the later sibling draws on top and takes the tap.
  MakeButton(high, "Later", {50, 0}, {200, 100}, &laterClicks);
  // At x = 50 the tap is inside both HighButton (-100 to 100) and Later (-50 to 150), so the
  // result depends on sibling order and not on which one is hit.
  tests::TapAt(engine, Screen({50, 0}));
  EXPECT_EQ(laterClicks, 1);
  EXPECT_EQ(highClicks, 1);
}

// Two kinds of blocking are told apart. A button or group that is not interactable, or a plain
// image on top, still swallows the tap; a disabled raycaster or a group that does not block
// raycasts lets it through to the lower canvas.
TEST(UiBlockedTaps, BlockedTapsDoNothing) {
  struct Case {
    const char* name;
    std::function<void(Node* canvas, Button* button)> block;
    int lowerClicks;  // does the tap fall through to the canvas below?
  } cases[] = {
      {"group not interactable", [](Node* c, Button*) { c->AddComponent<CanvasGroup>()->interactable = false; }, 0},
      {"button not interactable", [](Node*, Button* b) { b->interactable = false; }, 0},
      {"covered by a plain image",
       [](Node* c, Button*) {
         // The cover is created after the button, so as the later sibling it lies on top, and it
         // needs no click handler to take the tap.
         Node* cover = Node::Create("Cover", c);
         cover->AddComponent<RectTransform>()->SetSizeDelta({720, 1280});
         cover->AddComponent<Image>();
       },
       0},
      {"tap routing disabled", [](Node* c, Button*) { c->GetComponent<GraphicRaycaster>()->SetEnabled(false); }, 1},
      {"group lets taps through", [](Node* c, Button*) { c->AddComponent<CanvasGroup>()->blocksRaycasts = false; }, 1},
  };
  for (auto& c : cases) {
    // Each case gets its own Engine, so nothing from one case can take the next case's tap. This
    // is also why the test does not use the fixture, which would keep a second Engine alive.
    Engine fresh;
    int clicks = 0, lowerClicks = 0;
    Node* lower = MakeCanvas("Lower", 0);
    MakeButton(lower, "LowerButton", {0, 0}, {300, 300}, &lowerClicks);
    Node* canvas = MakeCanvas("Canvas", 5);
    Button* b = MakeButton(canvas, "Button", {0, 0}, {200, 100}, &clicks);
    c.block(canvas, b);
    tests::TapAt(fresh, Screen({0, 0}));
    EXPECT_EQ(clicks, 0) << c.name;
    EXPECT_EQ(lowerClicks, c.lowerClicks) << c.name;
  }
}

// A click needs the press and the release on the same button: here the pressed button misses the
// release and the other one misses the press, so neither counts. Press and release run in separate
// frames so that the pressed state and its shrink can be checked in between.
TEST_F(UiTest, ReleaseAwayFromThePressedButtonDoesNotClick) {
  Node* canvas = MakeCanvas("Canvas", 0);
  int clicks = 0, otherClicks = 0;
  Button* button = MakeButton(canvas, "Button", {0, 0}, {200, 100}, &clicks);
  MakeButton(canvas, "Other", {0, 300}, {200, 100}, &otherClicks);
  auto& input = engine.Service<Input>();
  // The result is not used; the service is asked for so that the UI system is in place when the
  // frame handles the queued pointer events.
  engine.Service<UiSystem>();
  input.QueuePointer({0, PointerPhase::Down, Screen({0, 0})});
  engine.RunFrames(1);
  EXPECT_TRUE(button->isPressed());
  EXPECT_FLOAT_EQ(button->node()->GetComponent<RectTransform>()->feedbackScale(), button->pressedScale);
  input.QueuePointer({0, PointerPhase::Up, Screen({0, 300})});
  engine.RunFrames(1);
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(otherClicks, 0);
  EXPECT_FALSE(button->isPressed());
  EXPECT_FLOAT_EQ(button->node()->GetComponent<RectTransform>()->feedbackScale(), 1.0f);
}

TEST_F(UiTest, AThrowingClickHandlerIsLoggedAndLaterTapsStillRoute) {
  Node* canvas = MakeCanvas("Canvas", 0);
  int clicks = 0, otherClicks = 0;
  Button* bad = MakeButton(canvas, "Bad", {0, 0}, {100, 100}, &clicks);
  // This handler is added after the counting one from MakeButton, so the click is counted first
  // and clicks reaches 1 in spite of the exception.
  bad->onClick.Add([] { throw std::runtime_error("boom"); });
  MakeButton(canvas, "Other", {0, 300}, {100, 100}, &otherClicks);
  std::vector<std::string> errors;
  int id = Log::AddListener([&](LogLevel level, const std::string& line) {
    if (level == LogLevel::Error) errors.push_back(line);
  });
  auto& input = engine.Service<Input>();
  engine.Service<UiSystem>();
  input.QueueTap(Screen({0, 0}));
  input.QueueTap(Screen({0, 300}));
  // Both taps are handled in one frame, so the exception from the first must be caught inside the
  // routing for the second to arrive.
  engine.RunFrames(1);
  // The listener writes to a local vector, so it is removed before the assertion below, which can
  // leave the test early.
  Log::RemoveListener(id);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(otherClicks, 1);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("boom"), std::string::npos);
  EXPECT_NE(errors[0].find("\"Bad\""), std::string::npos);
}

// The call names its target by node name, and instantiating must resolve that to the new window's
// own Panel. Panel starts inactive, so it can only become active through the tap, and it must be
// found while inactive.
TEST_F(UiTest, AuthoredClickCallsRunFromTheTemplate) {
  Prefab prefab;
  prefab.root = Json::parse(R"({
    "name": "Window",
    "components": [ { "type": "Canvas", "sortingOrder": 3 }, { "type": "GraphicRaycaster" } ],
    "children": [
      { "name": "Panel", "active": false, "components": [ { "type": "RectTransform" } ] },
      { "name": "OpenButton",
        "components": [
          { "type": "RectTransform", "sizeDelta": [300, 120] },
          { "type": "Image", "color": [0.2, 0.7, 0.3, 1] },
          { "type": "Button", "onClick": { "m_PersistentCalls": { "m_Calls": [
              { "target": "Panel", "type": "Node", "method": "SetActive", "argument": true } ] } } } ] }
    ] })");
  Node* window = Instantiate(prefab);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(tests::TapNode(engine, "Window.OpenButton"));
  EXPECT_TRUE(window->Find("Panel")->activeSelf());
}

TEST_F(UiTest, TogglesAndSlidersFollowTaps) {
  Node* canvas = MakeCanvas("Canvas", 0);
  Node* t = MakeRect(canvas, "Toggle", {0, 200}, {100, 100});
  t->AddComponent<Image>();
  Node* check = MakeRect(t, "Check", {0, 0}, {60, 60});
  auto* checkImage = check->AddComponent<Image>();
  // The check mark lies over the middle of the toggle, exactly where the taps land, so it is taken
  // out of hit testing and the toggle's own image receives them.
  checkImage->raycastTarget = false;
  auto* toggle = t->AddComponent<Toggle>();
  toggle->graphic = checkImage;
  // This sets a known starting state and also hides the graphic, which the check on the image's
  // enabled flag relies on.
  toggle->SetIsOnWithoutNotify(false);
  std::vector<bool> changes;
  toggle->onValueChanged.Add([&](bool on) { changes.push_back(on); });
  EXPECT_FALSE(checkImage->enabled());
  tests::TapAt(engine, Screen({0, 200}));
  tests::TapAt(engine, Screen({0, 200}));
  EXPECT_EQ(changes, (std::vector<bool>{true, false}));

  Node* s = MakeRect(canvas, "Slider", {0, -200}, {400, 40});
  s->AddComponent<Image>();
  auto* slider = s->AddComponent<Slider>();
  slider->minValue = 0;
  slider->maxValue = 10;
  slider->wholeNumbers = true;
  // The slider runs from x = -200 to 200, so the tap is at (100 + 200) / 400 = 0.75 of the range 0
  // to 10.
  tests::TapAt(engine, Screen({100, -200}));  // three quarters along
  EXPECT_FLOAT_EQ(slider->value, 8.0f);              // 7.5 rounded
  // Values set from code are clamped to the range as well, so -5 becomes the minimum.
  slider->SetValue(-5);
  EXPECT_FLOAT_EQ(slider->value, 0.0f);
}

// A horizontal strip of ten 200-unit items in a 400-unit viewport.
struct Strip {
  ScrollRect* scroll;
  RectTransform* content;
  std::vector<Button*> items;
};

TEST_F(UiTest, ScrollViewDragsClampsAndCancelsTheItemPress) {
  Node* canvas = MakeCanvas("Canvas", 0);
  Node* view = MakeRect(canvas, "ScrollView", {0, 0}, {400, 200});
  view->AddComponent<Image>();
  view->AddComponent<RectMask2D>();
  auto* scroll = view->AddComponent<ScrollRect>();
  scroll->vertical = false;
  // Without inertia the content stops where the pointer lets go, which makes the scroll position
  // exact.
  scroll->inertia = false;
  Node* content = Node::Create("Content", view);
  auto* crt = content->AddComponent<RectTransform>();
  // The content hangs from the viewport's left edge and has its pivot there, so it grows to the
  // right when the layout group widens it, and an anchored x of 0 is the start of the strip.
  crt->SetAnchors({0, 0}, {0, 1});
  crt->SetPivot({0, 0.5f});
  crt->SetSizeDelta({0, 0});
  auto* layout = content->AddComponent<LayoutGroup>();
  layout->direction = LayoutDirection::Horizontal;
  layout->fitContent = true;
  scroll->content = crt;
  int clicks = 0;
  for (int i = 0; i < 10; ++i) MakeButton(content, "Item" + std::to_string(i), {0, 0}, {200, 200}, &clicks);
  // The content is 0 wide until this pass fits it to 10 * 200 = 2000 units. The scroll range is
  // then 2000 - 400 = 1600, on which the positions below are based.
  Canvas::ForceUpdateCanvases();
  EXPECT_FLOAT_EQ(scroll->horizontalNormalizedPosition(), 0.0f);

  auto& input = engine.Service<Input>();
  engine.Service<UiSystem>();
  glm::vec2 start = Screen({100, 0});
  input.QueuePointer({0, PointerPhase::Down, start});
  // Four moves of 40 units drag the strip by 160. The content follows the pointer, so the same
  // item is still under it on release, and without the cancelled press this would count as a
  // click.
  for (int i = 1; i <= 4; ++i) input.QueuePointer({0, PointerPhase::Move, start - glm::vec2(40.0f * i, 0)});
  input.QueuePointer({0, PointerPhase::Up, start - glm::vec2(160, 0)});
  engine.RunFrames(1);
  EXPECT_EQ(clicks, 0);  // the drag took over the press
  EXPECT_NEAR(scroll->horizontalNormalizedPosition(), 160.0f / 1600.0f, 1e-4f);

  // Dragging far past the end stops at the end.
  input.QueuePointer({0, PointerPhase::Down, start});
  input.QueuePointer({0, PointerPhase::Move, start - glm::vec2(5000, 0)});
  input.QueuePointer({0, PointerPhase::Up, start - glm::vec2(5000, 0)});
  engine.RunFrames(1);
  EXPECT_NEAR(scroll->horizontalNormalizedPosition(), 1.0f, 1e-4f);

  scroll->SetHorizontalNormalizedPosition(0.5f);
  EXPECT_NEAR(scroll->horizontalNormalizedPosition(), 0.5f, 1e-4f);
  // Half of the 1600-unit range is 800, and scrolling forward moves the content to the left, hence
  // the minus sign.
  EXPECT_NEAR(crt->anchoredPosition().x, -800.0f, 1e-3f);

  // Items scrolled out of the viewport cannot be tapped (the mask refuses them).
  scroll->SetHorizontalNormalizedPosition(0.0f);
  // The viewport ends at x = 200 and Item2 covers 200 to 400, so an item does lie under this point
  // and the mask alone keeps the tap from it.
  tests::TapAt(engine, Screen({300, 0}));
  EXPECT_EQ(clicks, 0);
  tests::TapAt(engine, Screen({-100, 0}));
  EXPECT_EQ(clicks, 1);
}

TEST_F(UiTest, WithoutUiUnderThePointerTheWorldPickGetsTheTap) {
  struct Recorder : Behaviour {
    std::vector<std::string> calls;
    void OnMouseDown() override { calls.push_back("down"); }
    void OnMouseUpAsButton() override { calls.push_back("up"); }
  };
  Node* cube = Node::Create("Cube");
  auto* recorder = cube->AddComponent<Recorder>();
  auto& ui = engine.Service<UiSystem>();
  // The picker claims the whole left half of the screen for the cube, including the area of the
  // button, so the second tap really tests that UI goes before the world.
  ui.SetWorldPicker([&](glm::vec2 p) { return p.x < 360.0f ? cube : nullptr; });
  Node* canvas = MakeCanvas("Canvas", 0);
  int clicks = 0;
  MakeButton(canvas, "Button", {-260, 0}, {100, 100}, &clicks);

  tests::TapAt(engine, {50, 900});
  EXPECT_EQ(recorder->calls, (std::vector<std::string>{"down", "up"}));
  tests::TapAt(engine, Screen({-260, 0}));  // the button covers the cube there
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(recorder->calls.size(), 2u);
  EXPECT_TRUE(ui.IsPointerOverUi(Screen({-260, 0})));
  EXPECT_FALSE(ui.IsPointerOverUi({50, 900}));
  // Released off the cube: pressed, not clicked.
  auto& input = engine.Service<Input>();
  input.QueuePointer({0, PointerPhase::Down, {50, 900}});
  // At x = 600 the picker returns null, so the release is not on the pressed cube and no further
  // "up" is recorded.
  input.QueuePointer({0, PointerPhase::Up, {600, 900}});
  engine.RunFrames(1);
  EXPECT_EQ(recorder->calls, (std::vector<std::string>{"down", "up", "down"}));
}

TEST_F(UiTest, TheDefaultWorldPickCastsFromTheMainCameraIntoThePhysicsScene) {
  struct Clicks : Behaviour {
    int ups = 0;
    void OnMouseUpAsButton() override { ++ups; }
  };
  Node* cameraNode = Node::Create("Main Camera");
  // No picker is set in this test, so the default one must find its camera, and the tag marks this
  // node as the main camera.
  cameraNode->tag = "MainCamera";
  cameraNode->SetPosition({0, 0, -10});
  cameraNode->AddComponent<Camera>();
  Node* box = Node::Create("Box");
  box->AddComponent<BoxCollider>();
  auto* clicks = box->AddComponent<Clicks>();
  // Frames run before the first tap so that the camera and the collider are in place when the ray
  // is cast.
  engine.RunFrames(2);
  tests::TapAt(engine, {360, 640});  // the screen's centre looks at the box
  EXPECT_EQ(clicks->ups, 1);
  tests::TapAt(engine, {20, 20});  // past the box
  EXPECT_EQ(clicks->ups, 1);
}

TEST_F(UiTest, HeadlessFramesBuildNoDrawListButStillArrangeLayouts) {
  Node* canvas = MakeCanvas("Canvas", 0);
  MakeRect(canvas, "Back", {0, 0}, {100, 100})->AddComponent<Image>();
  Node* row = MakeRect(canvas, "Row", {0, 0}, {100, 50});
  row->AddComponent<LayoutGroup>()->direction = LayoutDirection::Horizontal;
  // A and B start at the same position, so they would be 0 apart if the row were not arranged; A's
  // width of 40 with no spacing puts B exactly 40 further right.
  Node* a = MakeRect(row, "A", {0, 0}, {40, 40});
  Node* b = MakeRect(row, "B", {0, 0}, {40, 40});
  // The start value shows whether the callback ran at all: if it did not, 99 stays and the check
  // for 0 fails.
  size_t canvases = 99;
  engine.AddPhaseCallback(FramePhase::Render, RenderSystem::DRAW_PRIORITY - 1,
                          [&] { canvases = engine.Service<RenderSystem>().uiDrawList().canvases().size(); });
  engine.RunFrames(1);
  EXPECT_EQ(canvases, 0u);  // the null renderer would throw the list away
  // B sits beside A: the row was arranged in the frame, as a drawn frame arranges it.
  EXPECT_NEAR(b->GetComponent<RectTransform>()->GetWorldCorners()[0].x - a->GetComponent<RectTransform>()->GetWorldCorners()[0].x,
              40.0f, 1e-3f);
}

// The canvas that belongs on top is created first, so the list must be ordered by sorting order
// and not by creation. The group's alpha multiplies the image's own: 1 * 0.5 = 0.5.
TEST_F(UiTest, DrawListHoldsCanvasesInOrderWithGroupAlpha) {
  Node* top = MakeCanvas("Top", 700);
  top->AddComponent<CanvasGroup>()->alpha = 0.5f;
  Node* bottom = MakeCanvas("Bottom", 500);
  MakeRect(bottom, "Back", {0, 0}, {100, 100})->AddComponent<Image>()->color = {1, 0, 0, 1};
  MakeRect(top, "Front", {0, 0}, {100, 100})->AddComponent<Image>()->color = {0, 0, 1, 1};
  auto* label = MakeRect(top, "Label", {0, 0}, {100, 100})->AddComponent<Text>();
  label->text = "Hi";
  UiDrawList list;
  engine.Service<UiSystem>().Populate(list);
  ASSERT_EQ(list.canvases().size(), 2u);
  EXPECT_EQ(list.canvases()[0].sortingOrder, 500);
  EXPECT_EQ(list.canvases()[1].sortingOrder, 700);
  ASSERT_EQ(list.canvases()[1].items.size(), 2u);
  EXPECT_FLOAT_EQ(list.canvases()[1].items[0].quad.color.a, 0.5f);
  EXPECT_EQ(list.canvases()[1].items[1].text.text, "Hi");
}

// Images and raw images draw their rectangle where the RectTransform puts it, rotated and scaled, corner for
// corner in GetWorldCorners order, with the raw image's part of its texture.
TEST_F(UiTest, ImagesDrawTheirRotatedScaledRectangle) {
  Node* canvas = MakeCanvas("Canvas", 0);
  // Rotation and uneven scale sit on the parent, so the quads are right only if the whole chain of
  // transforms is applied. The holder has no graphic and adds no item, which is why index 0 is the
  // image and index 1 the raw image.
  Node* holder = MakeRect(canvas, "Holder", {50, -80}, {10, 10});
  holder->SetLocalRotation(glm::angleAxis(glm::radians(30.0f), glm::vec3(0, 0, 1)));
  holder->SetLocalScale({2.0f, 1.5f, 1.0f});
  Node* image = MakeRect(holder, "Image", {20, 10}, {100, 50});
  image->AddComponent<Image>()->color = {1, 0, 0, 0.5f};
  Node* raw = MakeRect(holder, "Raw", {-30, 0}, {40, 60});
  raw->AddComponent<RawImage>()->uvRect = {0.25f, 0.0f, 0.5f, 1.0f};
  UiDrawList list;
  engine.Service<UiSystem>().Populate(list);
  ASSERT_EQ(list.canvases().size(), 1u);
  const auto& items = list.canvases()[0].items;
  ASSERT_EQ(items.size(), 2u);
  Node* nodes[] = {image, raw};
  for (int i = 0; i < 2; ++i) {
    auto corners = nodes[i]->GetComponent<RectTransform>()->GetWorldCorners();
    for (int c = 0; c < 4; ++c) {
      EXPECT_NEAR(items[i].quad.corners[c].x, corners[c].x, 1e-3f) << nodes[i]->name << " corner " << c;
      EXPECT_NEAR(items[i].quad.corners[c].y, corners[c].y, 1e-3f) << nodes[i]->name << " corner " << c;
    }
  }
  EXPECT_EQ(items[0].quad.color, glm::vec4(1, 0, 0, 0.5f));
  EXPECT_EQ(items[0].quad.texture, nullptr);
  EXPECT_EQ(items[1].quad.uvRect, glm::vec4(0.25f, 0.0f, 0.5f, 1.0f));
}

TEST(TextEstimate, WrapsAtSpacesAndSplitsLongWords) {
  // 0.55 em at size 20: 11 px per character, so five characters fit in 55 px.
  auto lines = Text::EstimateLines("one two three\nfourfivesix", 20.0f, 55.0f);
  // "three" is exactly 55 px and still fits, while "one two" would need 77 px and breaks at the
  // space, which is dropped. The newline always breaks, and the 11-letter word is cut after every
  // fifth character.
  EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "three", "fourf", "ivesi", "x"}));
  // A width of 0 means no wrapping, not a line for each character.
  EXPECT_EQ(Text::EstimateLines("a b", 20.0f, 0.0f), (std::vector<std::string>{"a b"}));
}

}  // namespace
