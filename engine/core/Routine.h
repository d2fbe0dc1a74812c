#pragma once
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace engine {

class Behaviour;

// What a suspended routine waits for.
enum class RoutineWait { None, NextFrame, EndOfFrame, GameSeconds, RealSeconds, Predicate };

// Scheduler-side state of one started routine (shared by the routine's nested frames).
struct RoutineState {
  uint64_t id = 0;
  Behaviour* owner = nullptr;
  std::coroutine_handle<> top;      // the outermost frame, owned here
  std::coroutine_handle<> current;  // the innermost suspended frame, resumed next
  RoutineWait wait = RoutineWait::None;
  double until = 0.0;
  uint64_t waitFrame = 0;
  bool waitSetDuringEndOfFrame = false;
  std::function<bool()> predicate;
  bool running = false;
  bool finished = false;
  bool stopped = false;
  ~RoutineState();
};

// A time-stepped routine: a C++20 coroutine returning Routine, started with Behaviour::StartRoutine.
// Its first segment runs inside the start call. Inside, co_await one of the waits below, or another
// Routine to run it nested (its first segment runs at once; the caller resumes when it has ended).
class Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct FinalAwaiter {
    bool await_ready() const noexcept { return false; }
    std::coroutine_handle<> await_suspend(Handle h) noexcept;
    void await_resume() const noexcept {}
  };

  struct promise_type {
    RoutineState* state = nullptr;
    std::coroutine_handle<> continuation;
    std::exception_ptr exception;
    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { exception = std::current_exception(); }
  };

  Routine() = default;
  explicit Routine(Handle h) : _handle(h) {}
  Routine(Routine&& other) noexcept : _handle(std::exchange(other._handle, {})) {}
  Routine& operator=(Routine&& other) noexcept;
  ~Routine();

  // Nested await.
  bool await_ready() const noexcept { return !_handle || _handle.done(); }
  template <class P>
  std::coroutine_handle<> await_suspend(std::coroutine_handle<P> parent) {
    auto& child = _handle.promise();
    child.state = parent.promise().state;
    child.continuation = parent;
    child.state->current = _handle;
    return _handle;
  }
  void await_resume();

  // Gives up ownership of the frame (the scheduler takes it).
  Handle Release() { return std::exchange(_handle, {}); }
  explicit operator bool() const { return static_cast<bool>(_handle); }

 private:
  Handle _handle;
};

// Handle of a started routine: query and stop it. Empty handles are allowed and do nothing.
class RoutineHandle {
 public:
  RoutineHandle() = default;
  explicit RoutineHandle(std::weak_ptr<RoutineState> state) : _state(std::move(state)) {}
  bool IsRunning() const;
  explicit operator bool() const { return !_state.expired(); }
  std::shared_ptr<RoutineState> State() const { return _state.lock(); }

 private:
  std::weak_ptr<RoutineState> _state;
};

namespace detail {
void SetWait(RoutineState* state, std::coroutine_handle<> h, RoutineWait wait, double seconds,
             std::function<bool()> predicate);
}

// Awaitable base: records the wait on the routine's state.
struct RoutineAwaiter {
  RoutineWait wait;
  double seconds = 0.0;
  std::function<bool()> predicate;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) {
    detail::SetWait(h.promise().state, h, wait, seconds, std::move(predicate));
  }
  void await_resume() const noexcept {}
};

// Resume on the next frame's routine pass (after Update).
inline RoutineAwaiter NextFrame() { return {RoutineWait::NextFrame, 0.0, {}}; }
// Resume at the end of the current frame (after rendering).
inline RoutineAwaiter EndOfFrame() { return {RoutineWait::EndOfFrame, 0.0, {}}; }
// Resume once this many seconds of game time (scaled) have passed; never while the time scale is 0.
inline RoutineAwaiter WaitForSeconds(double seconds) { return {RoutineWait::GameSeconds, seconds, {}}; }
// Resume once this many seconds of real time have passed, whatever the time scale.
inline RoutineAwaiter WaitForSecondsRealtime(double seconds) { return {RoutineWait::RealSeconds, seconds, {}}; }
// Conditions of the waits below. GCC 12 destroys the temporaries of a co_await expression twice (a
// compiler fault), so a condition whose captures need destruction (a shared_ptr, a string, a
// std::function) must be a named object; conditions that capture only pointers, references and plain
// values may be written in place. The templates refuse the unsafe form at compile time:
//   auto done = [operation] { return operation->isDone(); };
//   co_await engine::WaitUntil(done);
template <class F>
constexpr bool SafeInAwait = std::is_lvalue_reference_v<F> || std::is_trivially_destructible_v<std::remove_cvref_t<F>>;

// Resume on the first routine pass (from the next frame on) where the predicate holds.
template <class F>
RoutineAwaiter WaitUntil(F&& predicate) {
  static_assert(SafeInAwait<F>, "WaitUntil: name a condition whose captures need destruction before co_await");
  return {RoutineWait::Predicate, 0.0, std::function<bool()>(std::forward<F>(predicate))};
}
template <class F>
RoutineAwaiter WaitWhile(F&& predicate) {
  static_assert(SafeInAwait<F>, "WaitWhile: name a condition whose captures need destruction before co_await");
  std::function<bool()> p(std::forward<F>(predicate));
  return {RoutineWait::Predicate, 0.0, [p = std::move(p)] { return !p(); }};
}

}  // namespace engine
