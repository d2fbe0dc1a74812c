// Routines, delayed invocations, events and weak references.
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "engine/core/Time.h"
#include "tests/support/TestSupport.h"

namespace {

class Host : public engine::Behaviour {};

class RoutineTest : public tests::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    host = engine::Node::Create("Host")->AddComponent<Host>();
  }
  // Not owned here: once a test destroys the host or its node, this pointer must not be used
  // again.
  Host* host = nullptr;
};

// The routine keeps only a reference to the vector, so the caller's vector has to outlive the last
// resume.
engine::Routine Steps(std::vector<std::string>& out) {
  out.push_back("first");
  co_await engine::NextFrame();
  out.push_back("second");
  co_await engine::EndOfFrame();
  out.push_back("end of frame");
}

// StartRoutine runs the body up to its first wait before it returns. One frame then covers both
// remaining segments: the NextFrame wait resumes during the frame and the EndOfFrame wait at the
// end of that same frame.
TEST_F(RoutineTest, FirstSegmentRunsInsideStart) {
  std::vector<std::string> out;
  auto handle = host->StartRoutine(Steps(out));
  EXPECT_EQ(out, (std::vector<std::string>{"first"}));
  EXPECT_TRUE(handle.IsRunning());
  Frames(1);
  EXPECT_EQ(out, (std::vector<std::string>{"first", "second", "end of frame"}));
  EXPECT_FALSE(handle.IsRunning());
}

engine::Routine WaitGame(double seconds, bool& done) {
  co_await engine::WaitForSeconds(seconds);
  done = true;
}
engine::Routine WaitReal(double seconds, bool& done) {
  co_await engine::WaitForSecondsRealtime(seconds);
  done = true;
}

struct TimeCase {
  float timeScale;
  double runSeconds;
  bool gameDone;
  bool realDone;
};
// "Scale0_05For10_1s": the time scale and the seconds run.
std::string CaseName(const TimeCase& c) {
  // GoogleTest allows only letters, digits and underscores in a parameter name, so the point is
  // replaced: 0.05 becomes "0_05".
  auto number = [](double v) {
    std::ostringstream text;
    text << v;
    std::string s = text.str();
    for (char& ch : s)
      if (ch == '.') ch = '_';
    return s;
  };
  return "Scale" + number(c.timeScale) + "For" + number(c.runSeconds) + "s";
}
// GoogleTest finds this by argument lookup and shows the case name in its messages instead of raw
// bytes.
void PrintTo(const TimeCase& c, std::ostream* out) { *out << CaseName(c); }

class RoutineTimeTest : public RoutineTest, public ::testing::WithParamInterface<TimeCase> {};

// Both waits last 0.5 s, but game time advances by run time times scale. At scale 0.05, 5 s give
// 0.25 game seconds, too few, while 10.1 s give 0.505, just enough. At scale 0 the game wait never
// ends, yet the real one does.
TEST_P(RoutineTimeTest, GameTimeIsScaledRealTimeIsNot) {
  auto c = GetParam();
  E().time().timeScale = c.timeScale;
  bool game = false, real = false;
  host->StartRoutine(WaitGame(0.5, game));
  host->StartRoutine(WaitReal(0.5, real));
  Seconds(c.runSeconds);
  EXPECT_EQ(game, c.gameDone);
  EXPECT_EQ(real, c.realDone);
}

INSTANTIATE_TEST_SUITE_P(Scales, RoutineTimeTest,
                         ::testing::Values(TimeCase{1.0f, 0.6, true, true}, TimeCase{1.0f, 0.4, false, false},
                                           TimeCase{0.0f, 5.0, false, true}, TimeCase{0.05f, 5.0, false, true},
                                           TimeCase{0.05f, 10.1, true, true}),
                         [](const ::testing::TestParamInfo<TimeCase>& info) { return CaseName(info.param); });

engine::Routine Child(std::vector<std::string>& out) {
  out.push_back("child start");
  co_await engine::WaitForSeconds(0.1);
  out.push_back("child end");
}
engine::Routine Parent(std::vector<std::string>& out) {
  out.push_back("parent start");
  co_await Child(out);
  out.push_back("parent after child");
}

// The child's first segment runs inside the parent's co_await, so both start entries exist before
// any frame. The parent goes on only after the child's 0.1 s wait has ended.
TEST_F(RoutineTest, NestedRoutineRunsAtOnceAndResumesTheCaller) {
  std::vector<std::string> out;
  host->StartRoutine(Parent(out));
  EXPECT_EQ(out, (std::vector<std::string>{"parent start", "child start"}));
  Seconds(0.2);
  EXPECT_EQ(out.back(), "parent after child");
}

engine::Routine Forever(int& ticks) {
  for (;;) {
    ++ticks;
    co_await engine::NextFrame();
  }
}

// The flag is taken by value so that the suspended routine shares its ownership; seen is a
// reference and must outlive the routine.
engine::Routine WaitOnShared(std::shared_ptr<int> flag, int& seen) {
  auto raised = [flag] { return *flag > 0; };  // named: its capture needs destruction
  co_await engine::WaitUntil(raised);
  seen = *flag;
  co_await engine::WaitWhile([&seen] { return seen == 7; });  // in place: captures a reference only
  seen = -1;
}

// Raising the flag to 7 ends the first wait and sets seen to 7, which makes the second condition
// true, so the routine waits again. Changing seen to 8 ends that wait and the next frame writes
// -1.
TEST_F(RoutineTest, AWaitKeepsTheCapturesOfItsCondition) {
  auto flag = std::make_shared<int>(0);
  int seen = 0;
  host->StartRoutine(WaitOnShared(flag, seen));
  Frames(3);
  EXPECT_EQ(seen, 0);
  *flag = 7;
  Frames(1);
  EXPECT_EQ(seen, 7);
  seen = 8;
  Frames(1);
  EXPECT_EQ(seen, -1);
}

// The start counts one tick and each frame one more: 1 + 2 = 3, then 5 after two frames with the
// host disabled. Deactivating the node ends the routine, so the count stays at 5.
TEST_F(RoutineTest, DeactivationStopsRoutinesDisablingDoesNot) {
  int ticks = 0;
  host->StartRoutine(Forever(ticks));
  Frames(2);
  EXPECT_EQ(ticks, 3);
  host->SetEnabled(false);
  Frames(2);
  EXPECT_EQ(ticks, 5);
  host->node()->SetActive(false);
  Frames(2);
  EXPECT_EQ(ticks, 5);
  host->node()->SetActive(true);
  // Passes when the returned handle tests true: an active node accepts a new routine although the
  // host is still disabled.
  EXPECT_FALSE(host->StartRoutine(Forever(ticks)) ? false : true);
}

TEST_F(RoutineTest, StopAllRoutinesFromInsideARoutine) {
  int ticks = 0;
  // The lambda captures nothing and takes its data as parameters, because parameters are kept in
  // the coroutine's own frame while captures would stay in the lambda object.
  auto selfStop = [](Host* h, int& n) -> engine::Routine {
    ++n;
    co_await engine::NextFrame();
    h->StopAllRoutines();
    ++n;  // the rest of this segment still runs; the routine never resumes again
    co_await engine::NextFrame();
    ++n;
  };
  host->StartRoutine(selfStop(host, ticks));
  host->StartRoutine(Forever(ticks));
  Frames(3);
  // selfStop: start + the rest of its stopping segment; Forever: only its start (stopped before its turn).
  EXPECT_EQ(ticks, 3);
}

// Calling Forever only creates the routine; its body waits for StartRoutine, which is why a
// refused start leaves ticks at 0.
TEST_F(RoutineTest, StartOnInactiveNodeIsRefused) {
  int ticks = 0;
  host->node()->SetActive(false);
  auto handle = host->StartRoutine(Forever(ticks));
  EXPECT_FALSE(handle.IsRunning());
  EXPECT_EQ(ticks, 0);
  EXPECT_TRUE(log->Contains("couldn't be started"));
}

// The two runs add up to 0.4 s and then 0.6 s, one on each side of the 0.5 s delay. A finished
// invocation no longer counts as invoking.
TEST_F(RoutineTest, InvokeRunsOnGameTimeAndCancels) {
  int a = 0, b = 0;
  host->Invoke("A", 0.5, [&] { ++a; });
  host->Invoke("B", 0.5, [&] { ++b; });
  EXPECT_TRUE(host->IsInvoking("A"));
  host->CancelInvoke("B");
  Seconds(0.4);
  EXPECT_EQ(a, 0);
  Seconds(0.2);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 0);
  EXPECT_FALSE(host->IsInvoking("A"));
  // Disabled behaviours keep their invocations; destroyed ones lose them.
  host->Invoke("A", 0.1, [&] { ++a; });
  host->SetEnabled(false);
  Seconds(0.2);
  EXPECT_EQ(a, 2);
  host->Invoke("A", 0.1, [&] { ++a; });
  engine::Destroy(host);
  Seconds(0.3);
  EXPECT_EQ(a, 2);
}

TEST_F(RoutineTest, InvokeRepeatingUntilCancelled) {
  int n = 0;
  host->InvokeRepeating("R", 0.1, 0.1, [&] { ++n; });
  // Calls fall due at 0.1, 0.2, 0.3, 0.4 and 0.5 s. Stopping halfway to the sixth keeps the count
  // clear of rounding at a due time.
  Seconds(0.55);
  EXPECT_EQ(n, 5);
  host->CancelInvoke();
  Seconds(0.5);
  EXPECT_EQ(n, 5);
}

// With removeSelf set, the listener unsubscribes while the event is still being raised.
struct Listener {
  std::vector<std::string>* out;
  std::string name;
  engine::Event<>* event = nullptr;
  bool removeSelf = false;
  void OnRaised() {
    out->push_back(name);
    if (removeSelf) event->Remove(this, &Listener::OnRaised);
  }
};

// The first raise reaches a and b although a removes itself on the way; the second reaches only b.
// A member function handler is removed by naming the same object and method, a lambda by the token
// that Add returned.
TEST(EventTest, SnapshotRaiseAndRemovalByIdentity) {
  engine::Event<> event;
  std::vector<std::string> out;
  Listener a{&out, "a", &event, true}, b{&out, "b", &event, false};
  event.Add(&a, &Listener::OnRaised);
  event.Add(&b, &Listener::OnRaised);
  event.Raise();
  event.Raise();
  EXPECT_EQ(out, (std::vector<std::string>{"a", "b", "b"}));
  event.Remove(&b, &Listener::OnRaised);
  event.Remove(&b, &Listener::OnRaised);  // absent: ignored
  EXPECT_EQ(event.Count(), 0u);
  auto token = event.Add([&] { out.push_back("lambda"); });
  event.Raise();
  event.Remove(token);
  event.Raise();
  EXPECT_EQ(out.back(), "lambda");
  EXPECT_EQ(out.size(), 4u);
}

// Passing host as the owner ties the handler to its life: the raise with 5 adds nothing, and
// afterwards the entry is gone from the event too.
TEST_F(RoutineTest, HandlersOfDestroyedOwnersAreDropped) {
  engine::Event<int> event;
  int got = 0;
  event.Add([&](int v) { got += v; }, host);
  event.Raise(2);
  engine::DestroyImmediate(host->node());
  event.Raise(5);
  EXPECT_EQ(got, 2);
  EXPECT_EQ(event.Count(), 0u);
}

TEST_F(RoutineTest, RefReadsNullAfterDestruction) {
  engine::Ref<Host> ref(host);
  engine::Ref<engine::Node> nodeRef(host->node());
  EXPECT_TRUE(ref);
  engine::Destroy(host->node());
  EXPECT_TRUE(ref);  // still alive until the end of the frame
  Frames(1);
  EXPECT_FALSE(ref);
  EXPECT_FALSE(nodeRef);
  EXPECT_EQ(ref.Get(), nullptr);
  // Access through a dead reference throws instead of following a null pointer.
  EXPECT_THROW(ref->enabled(), std::logic_error);
}

}  // namespace
