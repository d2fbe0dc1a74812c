#pragma once
#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/core/Routine.h"

namespace ru::tovrik::core {

// Base of a component that must exist once. When created: a second component (instance already set to
// another one) destroys itself — the component only, not its node; otherwise it becomes `instance` and
// starts its Instantiate routine. In both cases instance's node is marked to survive scene changes.
// `instance` is cleared when that component is destroyed, so every engine starts fresh.
template <class T>
class SingletonBehaviour : public engine::Behaviour {
 public:
  static inline T* instance = nullptr;

  void Awake() override {
    if (instance && instance != static_cast<T*>(this)) {
      engine::Destroy(this);
    } else {
      instance = static_cast<T*>(this);
      StartRoutine(Instantiate());
    }
    if (instance) instance->node()->DontDestroyOnLoad();
  }

  void OnDestroy() override {
    if (instance == static_cast<T*>(this)) instance = nullptr;
  }

  // Start-up routine; the base waits one frame and does nothing else.
  virtual engine::Routine Instantiate() { co_await engine::NextFrame(); }
};

}  // namespace ru::tovrik::core
