// Level mechanisms: button rules, step platform, rotators, the swing platform and trampolines.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/data/TimeUtils.h"
#include "core/managers/Vibro/VibroManager.h"
#include "engine/assets/Prefab.h"
#include "engine/core/Node.h"
#include "game/core/Level10Platform.h"
#include "game/core/Level11Rotator.h"
#include "game/core/Level14Rotator.h"
#include "game/core/LevelButton.h"
#include "game/core/RotatedPlatform.h"
#include "game/core/Trampoline.h"
#include "game/core/utils/ManagerLookup.h"
#include "game/core/utils/MathUtils.h"
#include "game/data/GameDynamicDataContainer.h"
#include "packages/haptics/HapticsService.h"
#include "tests/game/core/FigureFixture.h"
#include "tests/support/GameTest.h"

using namespace ru::tovrik::game;

namespace {

float ZAngle(engine::Node* node) {
  float z = node->eulerAngles().z;
  return MathUtils::DeltaAngle(0.0f, z);  // -180..180
}

// Builds a node tree from its template form (the tests' way to author a small level piece).
engine::Node* Build(const char* text) {
  std::string error;
  engine::Node* node = engine::BuildFromJson(engine::Json::parse(text), nullptr, "test", error);
  EXPECT_NE(node, nullptr) << error;
  return node;
}

class FakeClock {
 public:
  FakeClock() { ru::tovrik::core::Utils::TimeUtils::SetClock([this] { return now; }); }
  ~FakeClock() { ru::tovrik::core::Utils::TimeUtils::SetClock({}); }
  double now = 1.7e9;
};

}  // namespace

class LevelButtonTest : public tests::EngineTest {};

TEST_F(LevelButtonTest, AuthoredOneShotButtonMovesThePlatformOnceAndHidesItsHint) {
  engine::Node* root = Build(R"({"name": "Piece", "children": [
      {"name": "Platform", "components": [{"type": "Level10Platform"}]},
      {"name": "Button", "components": [{"type": "LevelButton", "SinglePressAnimation": "Button/Press",
        "Tutorial": "Button/Hint",
        "OnClick": [{"target": "Platform", "type": "Level10Platform", "method": "Move"}]}],
       "children": [{"name": "Press", "active": false}, {"name": "Hint", "children": [{"name": "HandCursor"}]}]}]})");
  FakeClock clock;
  Frames(1);
  auto* button = root->Find("Button")->GetComponent<LevelButton>();
  auto* platform = root->Find("Platform")->GetComponent<Level10Platform>();
  button->Click();
  clock.now += 10.0;
  button->Click();
  EXPECT_EQ(platform->CurrentPosition, 1);
  EXPECT_FALSE(button->Enabled);
  EXPECT_TRUE(root->Find("Button/Press")->activeSelf());
  EXPECT_FALSE(root->Find("Button/Hint")->activeSelf());
}

TEST_F(LevelButtonTest, RepeatableButtonKeepsTheDelayBetweenClicks) {
  FakeClock clock;
  engine::Node* node = engine::Node::Create("Button");
  auto* button = node->AddComponent<LevelButton>();
  button->DisableOnPress = false;
  button->DelayBetweenClicks = 1.0;
  int clicks = 0;
  button->OnClick.Add([&] { ++clicks; });
  Frames(1);
  struct Case {
    double after;
    int expected;
  } cases[] = {{0.0, 1}, {0.5, 1}, {0.5, 2}, {0.2, 2}, {1.0, 3}};
  for (auto& c : cases) {
    // The delay runs on the engine's monotonic clock: the device clock set back an hour changes nothing.
    clock.now -= 3600.0;
    if (c.after > 0) Seconds(c.after);
    button->OnMouseUpAsButton();
    EXPECT_EQ(clicks, c.expected) << "after " << c.after;
  }
  EXPECT_TRUE(button->Enabled);
}

TEST_F(LevelButtonTest, DisabledButtonIgnoresTaps) {
  engine::Node* node = engine::Node::Create("Button");
  auto* button = node->AddComponent<LevelButton>();
  button->Enabled = false;
  int clicks = 0;
  button->OnClick.Add([&] { ++clicks; });
  button->Click();
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(button->lastClickTime(), 0.0);
}

class LevelButtonGameTest : public tests::GameTest {};

// Counts how often its object is switched on (a press animation stand-in that keeps playing).
class PressCounter : public engine::Behaviour {
 public:
  int count = 0;
  void OnEnable() override { ++count; }
};

// Records the feedback the vibration back-end asks for.
class ButtonHaptics : public haptics::IHapticsService {
 public:
  std::vector<std::string> calls;
  bool IsSupported() override { return true; }
  void Notification(haptics::NotificationFeedback kind) override {
    calls.push_back("notification " + std::to_string(int(kind)));
  }
  void Impact(haptics::ImpactFeedback weight) override { calls.push_back("impact " + std::to_string(int(weight))); }
  void SelectionChanged() override { calls.push_back("selection"); }
};

TEST_F(LevelButtonGameTest, EveryAcceptedTapVibratesAndRestartsTheRepeatablePressAnimation) {
  auto haptics = std::make_shared<ButtonHaptics>();
  haptics::Haptics::SetService(haptics);
  auto* vibro = ManagerLookup::Find<ru::tovrik::core::Managers::Vibro::VibroManager>();
  ASSERT_TRUE(vibro && vibro->Manager());
  vibro->Manager()->Init();  // the back-end takes the service when it starts

  engine::Node* node = engine::Node::Create("Button");
  engine::Node* press = engine::Node::Create("Press", node);
  press->SetActive(false);
  auto* counter = press->AddComponent<PressCounter>();
  auto* button = node->AddComponent<LevelButton>();
  button->DisableOnPress = false;
  button->DelayBetweenClicks = 0.5;
  button->PressAnimation = press;
  Frames(1);
  button->Click();
  button->Click();  // inside the delay: no feedback at all
  Seconds(0.6);
  button->Click();  // the animation still plays: it starts over
  EXPECT_EQ(counter->count, 2);
  const std::string medium = "impact " + std::to_string(int(haptics::ImpactFeedback::Medium));
  EXPECT_EQ(haptics->calls, (std::vector<std::string>{medium, medium}));
}

TEST_F(LevelButtonGameTest, HandCursorFollowsTheButtonTutorialSwitch) {
  engine::Node* root = Build(R"({"name": "Button", "components": [{"type": "LevelButton", "Tutorial": "Hint"}],
       "children": [{"name": "Hint", "children": [{"name": "Arrow"}, {"name": "HandCursor"}]}]})");
  Frames(1);
  auto* data = ManagerLookup::Find<Data::GameDynamicDataContainer>();
  ASSERT_NE(data, nullptr);
  EXPECT_TRUE(root->Find("Hint/HandCursor")->activeSelf());
  data->GameParams.SetShowButtonTutorial(false);
  EXPECT_FALSE(root->Find("Hint/HandCursor")->activeSelf());
  EXPECT_TRUE(root->Find("Hint")->activeSelf());
  EXPECT_TRUE(root->Find("Hint/Arrow")->activeSelf());
  // A disabled button no longer listens.
  root->GetComponent<LevelButton>()->SetEnabled(false);
  data->GameParams.SetShowButtonTutorial(true);
  EXPECT_FALSE(root->Find("Hint/HandCursor")->activeSelf());
}

TEST(Level10PlatformTest, StepsBetweenTheLimitsAndReverses) {
  tests::LogCapture log;
  engine::Engine engine;
  engine::Node* node = engine::Node::Create("Platform");
  engine::Node* up = engine::Node::Create("Up", node);
  engine::Node* down = engine::Node::Create("Down", node);
  up->SetActive(false);
  down->SetActive(false);
  auto* platform = node->AddComponent<Level10Platform>();
  platform->IncreaseAnimation = up;
  platform->DecreaseAnimation = down;
  int expected[] = {1, 0, -1, 0, 1};
  int deltas[] = {-1, -1, 1, 1, -1};
  for (int i = 0; i < 5; ++i) {
    platform->Move();
    EXPECT_EQ(platform->CurrentPosition, expected[i]) << "tap " << i + 1;
    EXPECT_EQ(platform->Delta, deltas[i]) << "tap " << i + 1;
  }
  EXPECT_TRUE(up->activeSelf());
  EXPECT_TRUE(down->activeSelf());
}

class RotatorTest : public tests::EngineTest {};

TEST_F(RotatorTest, Level11RotatorSpinsAndReversesOnEveryTap) {
  engine::Node* node = engine::Node::Create("Rotator");
  auto* rotator = node->AddComponent<Level11Rotator>();
  int directions[] = {-1, 1, -1};
  for (int direction : directions) {
    rotator->Action();
    Frames(2);  // the new tween starts advancing on the next frame
    float before = ZAngle(node);
    Seconds(0.5);
    float turned = MathUtils::DeltaAngle(before, ZAngle(node));
    EXPECT_NEAR(turned, direction * 45.0f, 1.5f) << "direction " << direction;
  }
  // Incremental endless loops: after several seconds it is still turning at the same speed.
  Seconds(3.0);
  float before = ZAngle(node);
  Seconds(0.5);
  EXPECT_NEAR(MathUtils::DeltaAngle(before, ZAngle(node)), -45.0f, 1.5f);
}

TEST_F(RotatorTest, Level14RotatorTurnsByItsAngleAndRestartsFromWhereItStands) {
  engine::Node* node = engine::Node::Create("Rotator");
  auto* rotator = node->AddComponent<Level14Rotator>();
  rotator->Action();
  Seconds(0.7);
  EXPECT_NEAR(ZAngle(node), -90.0f, 0.5f);
  // A tap during a turn stops it where it is and turns a full angle from there.
  rotator->Ease = engine::Ease::Linear;
  rotator->Action();
  Frames(1);
  Seconds(0.25);
  float midway = ZAngle(node);
  EXPECT_GT(midway, -180.0f + 10.0f);
  rotator->Action();
  Seconds(0.7);
  EXPECT_NEAR(MathUtils::DeltaAngle(midway, ZAngle(node)), -90.0f, 1.0f);
}

TEST_F(RotatorTest, RotatedPlatformSwingsBetweenItsLimits) {
  engine::Node* node = engine::Node::Create("Swing");
  engine::Node* container = engine::Node::Create("Container", node);
  auto* platform = node->AddComponent<RotatedPlatform>();
  platform->Container = container;
  float expected[] = {45, 90, 45, 0, 45, 90};
  for (float angle : expected) {
    platform->Move();
    Seconds(0.7);
    EXPECT_NEAR(RotatedPlatform::InspectorRotation(std::fmod(container->eulerAngles().z + 360.0f, 360.0f)), angle,
                0.5f);
  }
}

TEST_F(RotatorTest, RotatedPlatformWithoutLimitsKeepsTurningOneWay) {
  engine::Node* node = engine::Node::Create("Swing");
  auto* platform = node->AddComponent<RotatedPlatform>();
  platform->Container = node;
  platform->MinPosition = platform->MaxPosition = 0.0f;
  for (int i = 1; i <= 5; ++i) {
    platform->Move();
    Seconds(0.7);
    EXPECT_NEAR(MathUtils::DeltaAngle(0.0f, ZAngle(node)), MathUtils::DeltaAngle(0.0f, 45.0f * i), 0.5f);
  }
  EXPECT_EQ(platform->Delta, 45.0f);
}

TEST(RotatedPlatformInspector, MapsAnglesIntoMinus90To270) {
  EXPECT_EQ(RotatedPlatform::InspectorRotation(271.0f), -89.0f);
  EXPECT_EQ(RotatedPlatform::InspectorRotation(270.0f), 270.0f);
  EXPECT_EQ(RotatedPlatform::InspectorRotation(45.0f), 45.0f);
}

// Trampolines with bodies: a pad built like the shipped one (a tagged root carrying the component, a box
// child to land on) and the figures that land on it.
namespace {

// Stands in for the bounce feedback: counts the throws and keeps, for each, what the figure's bodies held
// at that moment (the throw activates it right after the impulses, before the physics step).
class ThrowProbe : public engine::Behaviour {
 public:
  struct Body {
    std::string tag;
    glm::vec3 momentum{0.0f};
    glm::vec3 angularVelocity{0.0f};
  };
  engine::Node* figure = nullptr;
  std::vector<std::vector<Body>> throws;
  void OnEnable() override {
    std::vector<Body> bodies;
    if (figure)
      for (auto* body : figure->GetComponentsInChildren<engine::Rigidbody>())
        bodies.push_back({body->node()->tag, body->mass() * body->velocity(), body->angularVelocity()});
    throws.push_back(std::move(bodies));
  }
  void LateUpdate() override { node()->SetActive(false); }
};

}  // namespace

class TrampolineTest : public tests::FigureTest {
 protected:
  Trampoline* Pad(glm::vec3 position, glm::quat rotation, glm::vec3 force) {
    engine::Node* pad = engine::Node::Create("Trampoline");
    pad->tag = k::Tags::TRAMPOLINE;
    pad->SetLayer(k::Layers::TRAMPOLINE);
    pad->SetPosition(position);
    pad->SetRotation(rotation);
    engine::Node* top = Box("Top", {0, 0, 0}, {2, 0.5f, 2}, k::Tags::TRAMPOLINE, k::Layers::TRAMPOLINE);
    top->SetParent(pad, false);
    top->SetLocalPosition({0, -0.25f, 0});  // the landing face is the pad's own plane
    auto* trampoline = pad->AddComponent<Trampoline>();
    trampoline->Force = force;
    engine::Node* bounce = engine::Node::Create("Bounce", pad);
    bounce->SetActive(false);
    probe = bounce->AddComponent<ThrowProbe>();
    trampoline->BounceAnimation = bounce;
    return trampoline;
  }
  ThrowProbe* probe = nullptr;
};

TEST_F(TrampolineTest, ThrowsOnceWhileAFigureRestsOnItAndAgainOnlyAfterItLeftAndCameBack) {
  // Force zero on a pad at the origin: each throw only stops the parts, so they stay where they land.
  Pad({0, 0, 0}, glm::quat(1, 0, 0, 0), {0, 0, 0});
  // A figure reduced to what the trampoline reads: two body parts of one kind under a Character (without
  // a rig it never goes limp or walks, so nothing but the pad moves the parts).
  engine::Node* figure = engine::Node::Create("Crate");
  figure->AddComponent<Character>();
  probe->figure = figure;
  std::vector<engine::Node*> parts;
  for (float x : {-0.4f, 0.4f}) {
    parts.push_back(Box("Part", {x, 0.4f, 0}, {0.3f, 0.3f, 0.3f}, k::Tags::PUPPET_PHYSICS, k::Layers::PUPPET_PHYSICS,
                        true));
    parts.back()->SetParent(figure);
  }
  Seconds(2.0);
  EXPECT_EQ(probe->throws.size(), 1u) << "both parts land in one step and then rest on the pad";

  for (engine::Node* part : parts)
    part->GetComponent<engine::Rigidbody>()->SetPosition(part->position() + glm::vec3(0, 1, 0));
  Seconds(2.0);
  EXPECT_EQ(probe->throws.size(), 2u) << "lifted off and dropped back: one more throw";
}

TEST_F(TrampolineTest, TheImpulseIsThePadsWorldPointOfForceOnEveryPartOfTheTouchingKind) {
  // Moved and turned a quarter about the vertical: Force (3, 6, 0) as a local point lands at
  // (2, 0.5, -1) + (0, 6, -3).
  const glm::vec3 position{2.0f, 0.5f, -1.0f};
  Pad(position, glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)), {3.0f, 6.0f, 0.0f});
  const glm::vec3 expected{2.0f, 6.5f, -4.0f};
  Character* hero = Figure("Hero", position + glm::vec3(0, 0.3f, 0));
  ASSERT_TRUE(hero);
  probe->figure = hero->node();
  // A body of another kind under the same figure, held still in the air: the throw leaves it alone.
  engine::Node* satchel = Box("Satchel", position + glm::vec3(0, 3, 3), {0.2f, 0.2f, 0.2f}, "Untagged",
                              k::Layers::IGNORE_ALL, true);
  satchel->GetComponent<engine::Rigidbody>()->SetUseGravity(false);
  satchel->SetParent(hero->node());

  ASSERT_TRUE(E().RunUntil([&] { return !probe->throws.empty(); }, 1.0));
  int thrown = 0;
  for (const auto& body : probe->throws.front()) {
    if (body.tag != k::Tags::PUPPET_PHYSICS) {
      EXPECT_EQ(glm::length(body.momentum), 0.0f) << "a body of another kind";
      continue;
    }
    ++thrown;
    // Mass times velocity right after the throw is the impulse; given at the centre, it turns nothing.
    EXPECT_NEAR(glm::length(body.momentum - expected), 0.0f, 1e-3f)
        << body.momentum.x << ", " << body.momentum.y << ", " << body.momentum.z;
    EXPECT_LT(glm::length(body.angularVelocity), 1e-4f);
  }
  EXPECT_GT(thrown, 1) << "the figure's body parts were seen at the throw";
}
