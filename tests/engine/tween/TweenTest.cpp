/*
 * Runs tweens on a real engine and checks the values they write, the callbacks they fire and when
 * their handles go inactive. A test starts tweens, advances the engine by seconds or frames, then
 * compares the result with numbers worked out from the ease and the duration. The fixture gathers
 * tween and sequence log messages, so tests can also check what was reported or that nothing was.
 * The ease curves are tested on their own at the end, without an engine.
 */
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "engine/core/Time.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenManager.h"

using namespace engine;

namespace {

// Rotations are compared as rotations (q and -q are the same), with a tolerance in degrees.
::testing::AssertionResult SameRotation(const glm::quat& a, const glm::quat& b, float toleranceDegrees = 0.5f) {
  // The dot product of unit quaternions is the cosine of half the angle between them: 0.7071 gives
  // acos 45, doubled to 90 degrees. The cap at 1 matters because rounding can go slightly above
  // it, where acos returns NaN.
  float dot = std::min(1.0f, std::abs(glm::dot(glm::normalize(a), glm::normalize(b))));
  float degrees = glm::degrees(2.0f * std::acos(dot));
  if (degrees <= toleranceDegrees) return ::testing::AssertionSuccess();
  glm::vec3 ea = QuatToEuler(a), eb = QuatToEuler(b);
  return ::testing::AssertionFailure() << "rotations differ by " << degrees << " degrees: (" << ea.x << ", " << ea.y
                                       << ", " << ea.z << ") vs (" << eb.x << ", " << eb.y << ", " << eb.z << ")";
}

class TweenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetConsoleEnabled(false);
    _logId = Log::AddListener([this](LogLevel level, const std::string& message) {
      // rfind with position 0 matches only at the start, so this is a prefix test that keeps other
      // engine messages out of the counts.
      if (message.rfind("Tween", 0) == 0 || message.rfind("Sequence", 0) == 0) logged.push_back({level, message});
    });
  }
  void TearDown() override {
    // The listener captures this fixture, so it must be gone before the fixture is.
    Log::RemoveListener(_logId);
    Log::SetConsoleEnabled(true);
  }

  Engine engine;
  std::vector<std::pair<LogLevel, std::string>> logged;

 private:
  int _logId = 0;
};

// One row of the rotation table: a start pose, the tween's settings and the pose it must end in.
struct RotationCase {
  const char* name;
  RotateMode mode;
  glm::vec3 startEuler;
  glm::vec3 value;
  bool relative;
  glm::quat expected;
};

TEST_F(TweenTest, RotationEndsAtTheAnglesOfItsMode) {
  const glm::quat rx90 = EulerToQuat({90, 0, 0});
  const glm::quat rzMinus90 = EulerToQuat({0, 0, -90});
  // Relative values add to the start: 10 - 90 = -80. -450 is one whole turn and -90 more, so it
  // ends in the -90 pose. For the axis modes the order of the product decides: the added turn
  // stands on the left for world axes and on the right for local ones.
  const std::vector<RotationCase> cases = {
      {"fast relative", RotateMode::Fast, {0, 0, 10}, {0, 0, -90}, true, EulerToQuat({0, 0, -80})},
      {"fast absolute", RotateMode::Fast, {0, 0, 10}, {0, 0, 270}, false, EulerToQuat({0, 0, 270})},
      {"beyond 360 relative", RotateMode::FastBeyond360, {0, 0, 0}, {0, 0, -450}, true, rzMinus90},
      {"world axis add", RotateMode::WorldAxisAdd, {90, 0, 0}, {0, 0, -90}, false, rzMinus90 * rx90},
      {"local axis add", RotateMode::LocalAxisAdd, {90, 0, 0}, {0, 0, -90}, false, rx90 * rzMinus90},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Node* node = Node::Create(c.name);
    node->SetLocalEulerAngles(c.startEuler);
    bool completed = false;
    auto tween = Tween::DoLocalRotate(node, c.value, 0.5f, c.mode)
                     ->SetRelative(c.relative)
                     ->SetEase(Ease::OutBounce)
                     ->OnComplete([&] { completed = true; });
    // Longer than the 0.5 s duration, so the tween is finished. The bounce changes only the way
    // there, since the curve ends at 1.
    engine.RunFor(0.6);
    EXPECT_TRUE(completed);
    // A finished tween is killed by default, and the handle can still be asked about it.
    EXPECT_FALSE(tween->IsActive());
    EXPECT_TRUE(SameRotation(node->localRotation(), c.expected));
  }
}

TEST_F(TweenTest, FastTakesTheShortWayAndBeyond360KeepsWholeTurns) {
  Node* fast = Node::Create("fast");
  Node* spin = Node::Create("spin");
  fast->SetLocalEulerAngles({0, 0, 10});
  Tween::DoLocalRotate(fast, {0, 0, 270}, 1.0f, RotateMode::Fast)->SetEase(Ease::Linear);
  // After 720 degrees the end pose equals the start pose, so only a look in mid-turn shows that
  // whole turns were kept.
  Tween::DoLocalRotate(spin, {0, 0, 720}, 1.0f, RotateMode::FastBeyond360)->SetEase(Ease::Linear);
  engine.RunFor(0.25);
  // Fast goes 10 -> -90 through -15 at a quarter; the long way would be at 75.
  EXPECT_TRUE(SameRotation(fast->localRotation(), EulerToQuat({0, 0, -15}), 2.0f));
  // Two whole turns: a quarter of the time is half a turn.
  EXPECT_TRUE(SameRotation(spin->localRotation(), EulerToQuat({0, 0, 180}), 2.0f));
}

TEST_F(TweenTest, WorldRotationAndMovesReachTheirEnds) {
  Node* parent = Node::Create("parent");
  parent->SetLocalPosition({10, 0, 0});
  // The moved and turned parent makes world and local values differ: the child's world goal (1, 2,
  // 3) is (2, 9, 3) in the parent's space. A tween that mixed up the two would miss it.
  parent->SetLocalEulerAngles({0, 0, 90});
  Node* child = Node::Create("child", parent);
  Node* other = Node::Create("other");
  Tween::DoMove(child, {1, 2, 3}, 0.3f);
  Tween::DoRotate(child, {0, 0, 0}, 0.3f, RotateMode::Fast);
  Tween::DoLocalMove(other, {0, 5, 0}, 0.3f);
  Tween::DoScale(other, 2.0f, 0.3f);
  engine.RunFor(0.4);
  EXPECT_NEAR(glm::distance(child->position(), glm::vec3(1, 2, 3)), 0.0f, 1e-4f);
  EXPECT_TRUE(SameRotation(child->rotation(), glm::quat(1, 0, 0, 0)));
  EXPECT_NEAR(glm::distance(other->localPosition(), glm::vec3(0, 5, 0)), 0.0f, 1e-4f);
  EXPECT_NEAR(glm::distance(other->localScale(), glm::vec3(2)), 0.0f, 1e-4f);
}

TEST_F(TweenTest, KillByTargetStopsWhereItIsWithoutCompleting) {
  Node* node = Node::Create("rotor");
  Node* bystander = Node::Create("bystander");
  bool completed = false, killed = false;
  auto tween = Tween::DoLocalRotate(node, {0, 0, -90}, 1.0f, RotateMode::Fast)
                   ->SetRelative()
                   ->OnComplete([&] { completed = true; })
                   ->OnKill([&] { killed = true; });
  auto other = Tween::DoLocalMove(bystander, {1, 0, 0}, 1.0f);
  engine.RunFor(0.5);
  glm::quat atKill = node->localRotation();
  // Proves the tween had really moved the node, or the later check that it stays put would mean
  // nothing.
  EXPECT_FALSE(SameRotation(atKill, glm::quat(1, 0, 0, 0)));
  // Kill returns how many tweens it stopped; the bystander's tween has another target and is not
  // counted.
  EXPECT_EQ(Tween::Kill(node), 1);
  engine.RunFor(1.0);
  EXPECT_FALSE(completed);
  EXPECT_TRUE(killed);
  EXPECT_FALSE(tween->IsActive());
  EXPECT_TRUE(SameRotation(node->localRotation(), atKill, 0.01f));
  EXPECT_FALSE(other->IsActive());  // the other target's tween ran to its end on its own
  EXPECT_NEAR(bystander->localPosition().x, 1.0f, 1e-4f);
  // A handle outlives its tween: using it afterwards is harmless.
  tween->SetEase(Ease::Linear)->SetLoops(3)->Kill();
  tween->Complete();
  EXPECT_EQ(Tween::Kill(node), 0);
}

TEST_F(TweenTest, KillWithCompleteJumpsToTheEnd) {
  Node* node = Node::Create("n");
  bool completed = false;
  Tween::DoLocalMove(node, {4, 0, 0}, 2.0f)->OnComplete([&] { completed = true; });
  engine.RunFor(0.2);
  // With true, the tween first jumps to its end value and fires OnComplete, though only 0.2 of its
  // 2 seconds have passed.
  EXPECT_EQ(Tween::Kill(node, true), 1);
  EXPECT_TRUE(completed);
  EXPECT_FLOAT_EQ(node->localPosition().x, 4.0f);
}

TEST_F(TweenTest, IndependentTweensRunAtTimeScaleZero) {
  float real = 0.0f, game = 0.0f;
  bool realDone = false;
  // With scaled time standing still, only the tween marked with SetUpdate(true) can advance.
  Time::SetTimeScale(0.0f);
  Tween::To([&] { return real; }, [&](float v) { real = v; }, 1.0f, 0.5f)
      ->SetUpdate(true)
      ->OnComplete([&] { realDone = true; });
  Tween::To([&] { return game; }, [&](float v) { game = v; }, 1.0f, 0.5f);
  engine.RunFor(1.0);
  EXPECT_TRUE(realDone);
  EXPECT_FLOAT_EQ(real, 1.0f);
  EXPECT_FLOAT_EQ(game, 0.0f);
  Time::SetTimeScale(0.5f);
  engine.RunFor(0.5);  // a quarter second of game time: half way, OutQuad by default
  // 0.5 s at scale 0.5 is 0.25 s of the 0.5 s duration. OutQuad at one half is 1 - 0.5 * 0.5 =
  // 0.75.
  EXPECT_NEAR(game, 0.75f, 0.05f);
}

TEST_F(TweenTest, DefaultEaseIsOutQuadAndDelayComesFirst) {
  float value = 0.0f;
  std::vector<std::string> calls;
  Tween::To([&] { return value; }, [&](float v) { value = v; }, 10.0f, 1.0f)
      ->SetDelay(0.5f)
      ->OnStart([&] { calls.push_back("start"); })
      ->OnComplete([&] { calls.push_back("complete"); });
  engine.RunFor(0.4);
  EXPECT_EQ(value, 0.0f);
  // OnStart waits for the delay to pass; it does not fire when the tween is created.
  EXPECT_TRUE(calls.empty());
  engine.RunFor(0.6);  // 0.5 s after the delay
  // OutQuad at half the duration gives 0.75, times the goal of 10. The tolerance leaves room for a
  // frame or so of timing difference.
  EXPECT_NEAR(value, 7.5f, 0.3f);
  engine.RunFor(0.6);
  EXPECT_EQ(calls, (std::vector<std::string>{"start", "complete"}));
  EXPECT_FLOAT_EQ(value, 10.0f);
}

// A loop type and the value it must show a quarter into its second loop.
struct LoopCase {
  LoopType type;
  float expectedAt1_25;
};

TEST_F(TweenTest, EndlessLoopsByType) {
  for (const auto& c : std::vector<LoopCase>{{LoopType::Restart, 0.25f}, {LoopType::Yoyo, 0.75f},
                                              {LoopType::Incremental, 1.25f}}) {
    SCOPED_TRACE(int(c.type));
    float value = 0.0f;
    int steps = 0;
    auto tween = Tween::To([&] { return value; }, [&](float v) { value = v; }, 1.0f, 1.0f)
                     ->SetEase(Ease::Linear)
                     ->SetLoops(-1, c.type)
                     ->OnStepComplete([&] { ++steps; });
    // At 60 frames per second this is one full loop and a quarter. Restart is at 0.25 again, Yoyo
    // is on its way back at 1 - 0.25 = 0.75, and Incremental goes on from 1 to 1.25.
    engine.RunFrames(75);  // 1.25 s

    EXPECT_NEAR(value, c.expectedAt1_25, 0.02f);
    EXPECT_EQ(steps, 1);
    EXPECT_TRUE(tween->IsPlaying());
    // The tween never ends by itself and its lambdas refer to this iteration's locals, so it must
    // be stopped before they go out of scope.
    tween->Kill();
  }
}

TEST_F(TweenTest, IncrementalEndlessRotationKeepsTurning) {
  // A rotator: -90 degrees per second about z, forever.
  Node* rotor = Node::Create("rotor");
  Tween::DoLocalRotate(rotor, {0, 0, -90}, 1.0f, RotateMode::Fast)
      ->SetRelative()
      ->SetEase(Ease::Linear)
      ->SetLoops(-1, LoopType::Incremental);
  // 150 frames are 2.5 s, and 2.5 * -90 = -225. The next 90 frames bring it to 4 s and -360.
  engine.RunFrames(150);
  EXPECT_TRUE(SameRotation(rotor->localRotation(), EulerToQuat({0, 0, -225}), 1.5f));
  engine.RunFrames(90);
  EXPECT_TRUE(SameRotation(rotor->localRotation(), EulerToQuat({0, 0, -360}), 1.5f));
  // Reversing: kill and start the other way from where it is.
  Tween::Kill(rotor);
  // Read after the kill, so this is exactly the pose the new tween starts from.
  glm::quat here = rotor->localRotation();
  Tween::DoLocalRotate(rotor, {0, 0, 90}, 1.0f, RotateMode::LocalAxisAdd)
      ->SetEase(Ease::Linear)
      ->SetLoops(-1, LoopType::Incremental);
  engine.RunFrames(180);
  // Three seconds at 90 degrees add 270. They multiply on the right because LocalAxisAdd turns
  // about the node's own axes.
  EXPECT_TRUE(SameRotation(rotor->localRotation(), here * EulerToQuat({0, 0, 270}), 1.5f));
}

TEST_F(TweenTest, FiniteYoyoEndsAtTheStart) {
  float value = 0.0f;
  int steps = 0;
  bool completed = false;
  Tween::To([&] { return value; }, [&](float v) { value = v; }, 1.0f, 0.25f)
      ->SetLoops(2, LoopType::Yoyo)
      ->OnStepComplete([&] { ++steps; })
      ->OnComplete([&] { completed = true; });
  engine.RunFor(0.7);
  EXPECT_TRUE(completed);
  // Each pass counts as a step, the last one included: 0 to 1, then 1 back to 0, together 0.5 s.
  EXPECT_EQ(steps, 2);
  EXPECT_FLOAT_EQ(value, 0.0f);
}

TEST_F(TweenTest, SafeModeKillsTweensOfDestroyedTargetsSilently) {
  Tween::Init(false, true, LogBehaviour::ErrorsOnly);
  Node* node = Node::Create("doomed");
  bool completed = false;
  auto tween = Tween::DoLocalMove(node, {5, 0, 0}, 1.0f)->OnComplete([&] { completed = true; });
  // A setter through a weak reference throws once its object is gone: killed as well.
  Node* holder = Node::Create("holder");
  Ref<Node> ref(holder);
  auto viaRef = Tween::To([ref] { return ref->localPosition().y; },
                          [ref](float v) { ref->SetLocalPosition({0, v, 0}); }, 3.0f, 1.0f);
  engine.RunFor(0.3);
  // At 0.3 s both one-second tweens are still under way, so each loses its object in mid-flight.
  DestroyImmediate(node);
  DestroyImmediate(holder);
  EXPECT_NO_THROW(engine.RunFor(1.0));
  EXPECT_FALSE(completed);
  EXPECT_FALSE(tween->IsActive());
  EXPECT_FALSE(viaRef->IsActive());
  // Inactive handles alone would not show that the manager has let go of the tweens; the total
  // does.
  EXPECT_EQ(Tween::TotalActiveTweens(), 0);
  EXPECT_TRUE(logged.empty());  // errors only: the kills are silent
}

TEST_F(TweenTest, SafeModeLogsFailingCallbacksAndKeepsTheFrameGoing) {
  float value = 0.0f;
  bool secondRan = false;
  Tween::To([&] { return value; }, [&](float v) { value = v; }, 1.0f, 0.1f)->OnComplete([] {
    throw std::runtime_error("boom");
  });
  // Due at the same time as the throwing callback, to show that one failure does not keep other
  // tweens from running.
  Tween::DelayedCall(0.1f, [&] { secondRan = true; });
  EXPECT_NO_THROW(engine.RunFor(0.3));
  EXPECT_TRUE(secondRan);
  // Exactly one message: the failure is reported once and not again on later frames.
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_EQ(logged[0].first, LogLevel::Error);
  EXPECT_NE(logged[0].second.find("boom"), std::string::npos);
}

TEST_F(TweenTest, WithoutSafeModeAFailingTweenThrowsOutOfTheUpdate) {
  Tween::Settings().useSafeMode = false;
  auto tween = Tween::To([] { return 0.0f; }, [](float) { throw std::runtime_error("setter"); }, 1.0f, 1.0f);
  // Drive the tween pass by hand (as on the next frame) so the exception is seen where it leaves.
  auto& manager = engine.Service<TweenManager>();
  engine.time().frameCount += 1;
  EXPECT_THROW(manager.Update(), std::runtime_error);
  // The exception leaves Update, but the tween that caused it is dropped and does not throw again.
  EXPECT_FALSE(tween->IsActive());
  EXPECT_NO_THROW(manager.Update());
}

TEST_F(TweenTest, TweensMadeInCallbacksRunAndHandlesStayValid) {
  Node* node = Node::Create("chain");
  TweenHandle second;
  auto first = Tween::DoLocalMove(node, {1, 0, 0}, 0.2f)->OnComplete([&] {
    // This adds a tween while the manager is in the middle of its update. The handle is stored
    // outside the callback so that it can be checked later.
    second = Tween::DoLocalMove(node, {1, 1, 0}, 0.2f)->SetEase(Ease::Linear);
  });
  engine.RunFor(0.6);
  ASSERT_TRUE(second);
  EXPECT_FALSE(first->IsActive());
  EXPECT_FALSE(second->IsActive());
  // IsComplete still answers true after the finished tween was killed, so a handle can tell its
  // end from an early stop.
  EXPECT_TRUE(second->IsComplete());
  EXPECT_NEAR(glm::distance(node->localPosition(), glm::vec3(1, 1, 0)), 0.0f, 1e-4f);
}

TEST_F(TweenTest, PauseAndAutoKillOff) {
  float value = 0.0f;
  auto tween = Tween::To([&] { return value; }, [&](float v) { value = v; }, 1.0f, 0.5f)
                   ->SetEase(Ease::Linear)
                   ->SetAutoKill(false);
  engine.RunFor(0.2);
  tween->Pause();
  // The value is compared exactly afterwards, because a paused tween must not write even a small
  // step.
  float paused = value;
  engine.RunFor(0.5);
  EXPECT_EQ(value, paused);
  tween->Play();
  // 0.2 s before the pause and 0.5 s now exceed the 0.5 s duration; the paused time does not
  // count.
  engine.RunFor(0.5);
  EXPECT_TRUE(tween->IsComplete());
  EXPECT_TRUE(tween->IsActive());  // kept: it can be replayed
  tween->Restart();
  // Restart writes the start value at once, with no frame in between.
  EXPECT_FLOAT_EQ(value, 0.0f);
  engine.RunFor(0.6);
  EXPECT_FLOAT_EQ(value, 1.0f);
}

TEST_F(TweenTest, SequencePlaysItsTimeline) {
  Node* node = Node::Create("seq");
  std::vector<std::string> calls;
  float alpha = 0.0f;
  // Append starts at the current end and Join starts together with the tween before it. The move
  // and alpha run from 0 to 0.5 s, the callback comes at 0.5, the interval lasts until 0.75 and
  // the second move until 1.25.
  auto seq = Tween::NewSequence()
                 ->Append(Tween::DoLocalMove(node, {1, 0, 0}, 0.5f)->SetEase(Ease::Linear))
                 ->Join(Tween::To([&] { return alpha; }, [&](float v) { alpha = v; }, 1.0f, 0.5f)->SetEase(Ease::Linear))
                 ->AppendCallback([&] { calls.push_back("middle"); })
                 ->AppendInterval(0.25f)
                 ->Append(Tween::DoLocalMove(node, {1, 2, 0}, 0.5f)->SetEase(Ease::Linear));
  // The sequence has an ease of its own over the whole timeline. Linear keeps its clock even, so
  // the times checked below hold.
  seq->OnComplete([&] { calls.push_back("done"); })->SetEase(Ease::Linear);
  EXPECT_FLOAT_EQ(seq->Duration(), 1.25f);
  EXPECT_EQ(Tween::TotalActiveTweens(), 1);  // the children belong to the sequence
  engine.RunFrames(15);  // 0.25 s at 60 frames per second
  EXPECT_NEAR(node->localPosition().x, 0.5f, 0.02f);
  EXPECT_NEAR(alpha, 0.5f, 0.02f);
  // Now at 0.75 s: the callback has fired and the second move is only about to begin, so y is
  // still 0.
  engine.RunFor(0.5);
  EXPECT_EQ(calls, std::vector<std::string>{"middle"});
  EXPECT_NEAR(node->localPosition().y, 0.0f, 1e-4f);
  engine.RunFor(0.6);
  EXPECT_EQ(calls, (std::vector<std::string>{"middle", "done"}));
  EXPECT_NEAR(glm::distance(node->localPosition(), glm::vec3(1, 2, 0)), 0.0f, 1e-4f);
}

TEST(EaseTest, CurvesStartAtZeroAndEndAtOne) {
  // Walks the enum by number, so the eases must be numbered without gaps from 0 up to InOutBounce,
  // and one placed after it would not be tested here.
  for (int i = 0; i <= int(Ease::InOutBounce); ++i) {
    Ease ease = Ease(i);
    SCOPED_TRACE(EaseName(ease));
    EXPECT_NEAR(EvaluateEase(ease, 0.0f), 0.0f, 1e-5f);
    EXPECT_NEAR(EvaluateEase(ease, 1.0f), 1.0f, 1e-5f);
    Ease parsed;
    // Each name must parse back to the same ease, which also rules out two eases sharing a name.
    ASSERT_TRUE(ParseEase(EaseName(ease), parsed));
    EXPECT_EQ(parsed, ease);
  }
  Ease unused;
  EXPECT_FALSE(ParseEase("Wobbly", unused));
}

TEST(EaseTest, KnownValues) {
  struct Case {
    Ease ease;
    float t;
    float expected;
  };
  // Worked values: InOutQuad is 2 * 0.25 * 0.25 = 0.125, and OutSine at a third is the sine of 30
  // degrees. InBounce mirrors OutBounce, 1 - 0.765625 = 0.234375. Unset behaves as the default
  // OutQuad.
  for (const auto& c : std::vector<Case>{{Ease::Linear, 0.3f, 0.3f},
                                         {Ease::OutQuad, 0.5f, 0.75f},
                                         {Ease::InOutQuad, 0.25f, 0.125f},
                                         {Ease::InCubic, 0.5f, 0.125f},
                                         {Ease::OutSine, 1.0f / 3.0f, 0.5f},
                                         {Ease::OutBounce, 0.5f, 0.765625f},
                                         {Ease::InBounce, 0.5f, 0.234375f},
                                         {Ease::Unset, 0.5f, 0.75f}}) {
    SCOPED_TRACE(EaseName(c.ease));
    EXPECT_NEAR(EvaluateEase(c.ease, c.t), c.expected, 1e-4f);
  }
  EXPECT_GT(EvaluateEase(Ease::OutBack, 0.7f), 1.0f);   // overshoots
  EXPECT_LT(EvaluateEase(Ease::InBack, 0.2f), 0.0f);    // pulls back first
  EXPECT_GT(EvaluateEase(Ease::OutElastic, 0.1f), 1.0f);
  // A NaN time counts as 0, so it cannot spread into the values a tween writes.
  EXPECT_NEAR(EvaluateEase(Ease::OutQuad, std::nanf("")), 0.0f, 1e-6f);
}

}  // namespace
