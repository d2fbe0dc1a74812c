// The frame and lifecycle order, checked with a component that records every call.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/assets/TypeRegistry.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "tests/support/TestSupport.h"

namespace {

std::vector<std::string>* journal = nullptr;

class Recorder : public engine::Behaviour {
 public:
  std::string id = "R";
  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  void FixedUpdate() override { Note("FixedUpdate"); }
  void Update() override { Note("Update"); }
  void LateUpdate() override { Note("LateUpdate"); }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }
  void Note(const char* what) {
    if (journal) journal->push_back(id + "." + what);
  }
};

class Early : public Recorder {
 public:
  static constexpr engine::ScriptOrder scriptOrder{-100};
};

// Overrides one frame call each (the others are left to the engine's empty versions).
class OnlyLate : public engine::Behaviour {
 public:
  void LateUpdate() override { journal->push_back("Late"); }
};
class OnlyFixed : public engine::Behaviour {
 public:
  void FixedUpdate() override { journal->push_back("Fixed"); }
};
class InheritsLate : public OnlyLate {};

class LifecycleTest : public tests::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    journal = &calls;
  }
  void TearDown() override {
    EngineTest::TearDown();
    journal = nullptr;
  }
  std::vector<std::string> Take() { return std::exchange(calls, {}); }
  std::vector<std::string> calls;
};

using Calls = std::vector<std::string>;

TEST_F(LifecycleTest, FirstFrameRunsStartBeforeFixedStepAndUpdate) {
  auto* node = engine::Node::Create("N");
  node->AddComponent<Recorder>();
  EXPECT_EQ(Take(), (Calls{"R.Awake", "R.OnEnable"}));  // Start never inside the creating call
  E().time().fixedDeltaTime = 1.0f / 60.0f;
  Frames(1);
  EXPECT_EQ(Take(), (Calls{"R.Start", "R.FixedUpdate", "R.Update", "R.LateUpdate"}));
}

// Places another component in its first update, as a scene's start-up routine places its managers.
class Spawner : public Recorder {
 public:
  void Update() override {
    Recorder::Update();
    if (!placed) node()->AddComponent<Recorder>()->id = "Placed";
    placed = true;
  }
  bool placed = false;
};

TEST_F(LifecycleTest, StartsStayPendingWhileTheFrameKeepsPlacingObjects) {
  EXPECT_FALSE(E().startsPending());
  engine::Node::Create("N")->AddComponent<Spawner>();
  EXPECT_TRUE(E().startsPending());
  Frames(1);  // the spawner starts and, in its update, places a recorder that starts on the next frame
  EXPECT_TRUE(E().startsPending());
  Frames(1);
  EXPECT_FALSE(E().startsPending());
  auto log = Take();
  EXPECT_EQ(std::count(log.begin(), log.end(), "Placed.Start"), 1);
}

// A class that overrides some frame calls keeps getting those every frame after the engine stopped
// making the calls it leaves empty; a re-enabled one too.
TEST_F(LifecycleTest, FrameCallsAClassOverridesKeepComing) {
  E().time().fixedDeltaTime = 1.0f / 60.0f;
  auto* node = engine::Node::Create("N");
  node->AddComponent<OnlyLate>();
  node->AddComponent<OnlyFixed>();
  auto* inherits = node->AddComponent<InheritsLate>();
  Frames(3);
  EXPECT_EQ(Take(), (Calls{"Fixed", "Late", "Late", "Fixed", "Late", "Late", "Fixed", "Late", "Late"}));
  inherits->SetEnabled(false);
  Frames(1);
  inherits->SetEnabled(true);
  Frames(1);
  EXPECT_EQ(Take(), (Calls{"Fixed", "Late", "Fixed", "Late", "Late"}));
}

TEST_F(LifecycleTest, DeactivationAndDestroyOrder) {
  auto* node = engine::Node::Create("N");
  auto* r = node->AddComponent<Recorder>();
  Frames(1);
  Take();
  node->SetActive(false);
  EXPECT_EQ(Take(), (Calls{"R.OnDisable"}));
  Frames(1);
  EXPECT_TRUE(Take().empty());  // no frame calls while inactive
  node->SetActive(true);
  EXPECT_EQ(Take(), (Calls{"R.OnEnable"}));  // Awake and Start only once
  r->SetEnabled(false);
  EXPECT_EQ(Take(), (Calls{"R.OnDisable"}));
  r->SetEnabled(true);
  Take();
  engine::Destroy(node);
  EXPECT_TRUE(Take().empty());  // deferred to the end of the frame
  engine::Ref<Recorder> ref(r);
  Frames(1);
  auto after = Take();
  ASSERT_GE(after.size(), 2u);
  EXPECT_EQ(after[after.size() - 2], "R.OnDisable");
  EXPECT_EQ(after.back(), "R.OnDestroy");
  EXPECT_FALSE(ref);
}

TEST_F(LifecycleTest, AwakeWaitsForActivationOfAnInactiveNode) {
  auto* node = engine::Node::Create("N");
  node->SetActive(false);
  node->AddComponent<Recorder>();
  EXPECT_TRUE(Take().empty());
  node->SetActive(true);
  EXPECT_EQ(Take(), (Calls{"R.Awake", "R.OnEnable"}));
}

TEST_F(LifecycleTest, ExecutionOrderSortsUpdateAndBuildCreation) {
  auto* a = engine::Node::Create("A");
  auto* b = engine::Node::Create("B");
  E().BeginBuild();
  a->AddComponent<Recorder>()->id = "plain";
  b->AddComponent<Early>()->id = "early";
  E().EndBuild(nullptr);
  EXPECT_EQ(Take(), (Calls{"early.Awake", "early.OnEnable", "plain.Awake", "plain.OnEnable"}));
  Frames(1);
  auto frame = Take();
  std::vector<std::string> updates;
  for (auto& c : frame)
    if (c.ends_with(".Update")) updates.push_back(c);
  EXPECT_EQ(updates, (Calls{"early.Update", "plain.Update"}));
}

// Behaviours added after the engine has dropped the calls others leave empty still take their place by
// execution order in each frame call, and one destroyed mid-run leaves every call.
TEST_F(LifecycleTest, LateComersKeepExecutionOrderInEveryFrameCall) {
  E().time().fixedDeltaTime = 1.0f / 60.0f;
  auto* node = engine::Node::Create("N");
  node->AddComponent<OnlyLate>();
  node->AddComponent<Recorder>()->id = "first";
  Frames(2);
  Take();
  auto* early = node->AddComponent<Early>();
  early->id = "early";
  node->AddComponent<Recorder>()->id = "last";
  Frames(1);  // their Start
  Take();
  Frames(1);
  EXPECT_EQ(Take(), (Calls{"early.FixedUpdate", "first.FixedUpdate", "last.FixedUpdate", "early.Update", "first.Update",
                           "last.Update", "early.LateUpdate", "Late", "first.LateUpdate", "last.LateUpdate"}));
  engine::DestroyImmediate(early);
  Take();
  Frames(1);
  EXPECT_EQ(Take(), (Calls{"first.FixedUpdate", "last.FixedUpdate", "first.Update", "last.Update", "Late",
                           "first.LateUpdate", "last.LateUpdate"}));
}

// One made before another of the same order but started later (its node was inactive) still runs first.
TEST_F(LifecycleTest, ALateStartKeepsCreationOrder) {
  E().time().fixedDeltaTime = 1.0f / 60.0f;
  auto* asleep = engine::Node::Create("Asleep");
  asleep->SetActive(false);
  asleep->AddComponent<Recorder>()->id = "made-first";
  engine::Node::Create("Awake")->AddComponent<Recorder>()->id = "made-second";
  Frames(2);
  asleep->SetActive(true);
  Frames(1);  // its Start
  Take();
  Frames(1);
  EXPECT_EQ(Take(), (Calls{"made-first.FixedUpdate", "made-second.FixedUpdate", "made-first.Update", "made-second.Update",
                           "made-first.LateUpdate", "made-second.LateUpdate"}));
}

TEST_F(LifecycleTest, DestroyImmediateDuringUpdateSkipsTheVictim) {
  struct Killer : engine::Behaviour {
    engine::Node* victim = nullptr;
    void Update() override {
      if (victim) engine::DestroyImmediate(victim);
      victim = nullptr;
    }
  };
  auto* killerNode = engine::Node::Create("K");
  auto* victimNode = engine::Node::Create("V");
  auto* killer = killerNode->AddComponent<Killer>();
  victimNode->AddComponent<Recorder>();
  Frames(1);
  Take();
  killer->victim = victimNode;
  Frames(1);
  auto frame = Take();
  EXPECT_EQ(std::count(frame.begin(), frame.end(), "R.Update"), 0);
  EXPECT_EQ(frame.back(), "R.OnDestroy");
}

TEST_F(LifecycleTest, ChildrenFollowParentActivation) {
  auto* parent = engine::Node::Create("P");
  auto* child = engine::Node::Create("C", parent);
  child->AddComponent<Recorder>();
  parent->SetActive(false);
  EXPECT_FALSE(child->activeInHierarchy());
  EXPECT_EQ(Take(), (Calls{"R.Awake", "R.OnEnable", "R.OnDisable"}));
  parent->SetActive(true);
  EXPECT_EQ(Take(), (Calls{"R.OnEnable"}));
}

TEST_F(LifecycleTest, TransformsComposeThroughTheHierarchy) {
  auto* parent = engine::Node::Create("P");
  auto* child = engine::Node::Create("C", parent);
  parent->SetLocalPosition({10, 0, 0});
  parent->SetLocalEulerAngles({0, 90, 0});
  child->SetLocalPosition({0, 0, 1});
  glm::vec3 p = child->position();
  EXPECT_NEAR(p.x, 11.0f, 1e-5f);  // +90 about y turns forward (+z) to +x
  EXPECT_NEAR(p.z, 0.0f, 1e-5f);
  child->SetParent(nullptr, true);
  EXPECT_NEAR(child->position().x, 11.0f, 1e-5f);
  glm::vec3 e = engine::QuatToEuler(engine::EulerToQuat({30, 45, 60}));
  EXPECT_NEAR(e.x, 30, 1e-3);
  EXPECT_NEAR(e.y, 45, 1e-3);
  EXPECT_NEAR(e.z, 60, 1e-3);
}

TEST_F(LifecycleTest, FixedStepsFollowScaledTimeAndStopAtScaleZero) {
  struct Counter : engine::Behaviour {
    int steps = 0;
    void FixedUpdate() override { ++steps; }
  };
  auto* c = engine::Node::Create("N")->AddComponent<Counter>();
  E().time().fixedDeltaTime = 0.02f;
  Frames(1);
  c->steps = 0;
  Seconds(1.0);
  EXPECT_NEAR(c->steps, 50, 1);
  E().time().timeScale = 0.0f;
  c->steps = 0;
  Seconds(1.0);
  EXPECT_EQ(c->steps, 0);
  E().time().timeScale = 0.05f;
  Seconds(2.0);
  EXPECT_NEAR(c->steps, 5, 1);
  // A long hitch is capped, not caught up in a spiral.
  E().time().timeScale = 1.0f;
  c->steps = 0;
  E().virtualClock()->Advance(5.0);
  E().Tick();
  EXPECT_LE(c->steps, 17);
}

// Only classes that declare OnGUI (themselves or a base below Behaviour) are called by the immediate-mode
// pass, however they are made.
class Gui : public engine::Behaviour {
 public:
  void OnGUI() override {}
};
class GuiChild : public Gui {};
ENGINE_REGISTER_COMPONENT(Gui, "LifecycleTestGui");
ENGINE_REGISTER_COMPONENT(GuiChild, "LifecycleTestGuiChild");
ENGINE_REGISTER_COMPONENT(OnlyLate, "LifecycleTestOnlyLate");

TEST_F(LifecycleTest, OnlyClassesThatDeclareOnGuiDrawInTheImmediateModePass) {
  engine::Node* node = engine::Node::Create("N");
  EXPECT_FALSE(node->AddComponent<Recorder>()->drawsGui());
  EXPECT_TRUE(node->AddComponent<Gui>()->drawsGui());
  EXPECT_TRUE(node->AddComponent<GuiChild>()->drawsGui());
  for (auto [name, draws] : {std::pair{"LifecycleTestGui", true}, {"LifecycleTestGuiChild", true},
                             {"LifecycleTestOnlyLate", false}}) {
    const engine::TypeInfo* info = engine::TypeRegistry::Instance().Find(name);
    ASSERT_TRUE(info && info->create) << name;
    auto made = info->create();
    EXPECT_EQ(dynamic_cast<engine::Behaviour*>(made.get())->drawsGui(), draws) << name;
  }
}

}  // namespace
