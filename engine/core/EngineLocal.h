#pragma once
#include <memory>
#include <mutex>

#include "engine/core/Engine.h"

namespace engine {

namespace detail {
// Registers a reset of a stand-in value; every engine runs them all when it starts and when it ends.
void AddStandInReset(void (*reset)(void*), void* local);
void ResetStandIns();
}  // namespace detail

// Process-wide state (a hook, a service slot, a cache) that belongs to the running engine: each engine
// gets its own T, made on first use and destroyed with the engine (after its objects and services), so
// nothing one engine set carries over to the next. While no engine exists, a stand-in T serves; it is
// dropped whenever an engine starts or ends. Declare one as a function-local or namespace static; T is
// default-constructed (put defaults in member initializers).
template <class T>
class EngineLocal {
 public:
  EngineLocal() { detail::AddStandInReset(&ResetStandIn, this); }
  EngineLocal(const EngineLocal&) = delete;
  EngineLocal& operator=(const EngineLocal&) = delete;

  // The current engine's value (the stand-in when there is none). Valid until that engine ends.
  T& Get() {
    if (Engine* engine = Engine::TryCurrent())
      return *static_cast<T*>(engine->LocalSlot(this, &Make));
    std::lock_guard lock(_standInMutex);
    if (!_standIn) _standIn = std::make_unique<T>();
    return *_standIn;
  }

 private:
  static std::shared_ptr<void> Make() { return std::make_shared<T>(); }
  static void ResetStandIn(void* self) {
    auto* local = static_cast<EngineLocal*>(self);
    std::lock_guard lock(local->_standInMutex);
    local->_standIn.reset();
  }

  std::mutex _standInMutex;
  std::unique_ptr<T> _standIn;
};

}  // namespace engine
