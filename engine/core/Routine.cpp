/*
 * Moves control between nested coroutine frames and records what a suspended routine waits for.
 * The outermost frame is destroyed with its RoutineState, while a nested frame belongs to the
 * Routine being awaited. The state's current handle follows the innermost frame, where resumption
 * must continue.
 */
#include "engine/core/Routine.h"

#include "engine/core/Engine.h"
#include "engine/core/EngineInternal.h"
#include "engine/core/Log.h"

namespace engine {

RoutineState::~RoutineState() {
  if (top) top.destroy();
}

std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle h) noexcept {
  auto& promise = h.promise();
  // A nested frame passes control straight back to its parent; only a frame without a continuation
  // ends the whole routine.
  if (promise.continuation) {
    if (promise.state) promise.state->current = promise.continuation;
    return promise.continuation;
  }
  if (promise.state) promise.state->finished = true;
  return std::noop_coroutine();
}

Routine& Routine::operator=(Routine&& other) noexcept {
  if (this != &other) {
    if (_handle) _handle.destroy();
    _handle = std::exchange(other._handle, {});
  }
  return *this;
}

Routine::~Routine() {
  if (_handle) _handle.destroy();
}

void Routine::await_resume() {
  // Rethrows a nested routine's exception inside the parent that awaited it.
  if (_handle && _handle.promise().exception) std::rethrow_exception(_handle.promise().exception);
}

bool RoutineHandle::IsRunning() const {
  auto state = _state.lock();
  return state && !state->finished && !state->stopped;
}

namespace detail {
void SetWait(RoutineState* state, std::coroutine_handle<> h, RoutineWait wait, double seconds,
             std::function<bool()> predicate) {
  if (!state) return;
  Engine& engine = Engine::Current();
  state->current = h;
  state->wait = wait;
  state->waitFrame = engine.frameCount();
  state->waitSetDuringEndOfFrame = EngineInternal::InEndOfFramePass(engine);
  state->predicate = std::move(predicate);
  switch (wait) {
    // Deadlines are absolute: waiting 3 seconds from game time 10 stores 13.
    case RoutineWait::GameSeconds: state->until = engine.time().time + seconds; break;
    case RoutineWait::RealSeconds: state->until = engine.clock().Now() + seconds; break;
    default: state->until = 0.0; break;
  }
}
}  // namespace detail

}  // namespace engine
