#pragma once
#include "engine/assets/TypeRegistry.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"

namespace engine {
class Collider;
}

namespace ru::tovrik::game {

// Forwards every collider that enters its object's trigger zone to Callback.
class TriggerProxy : public engine::Behaviour {
 public:
  engine::Event<engine::Collider*> Callback;

  template <class V>
  void Visit(V& v) {}
  void OnTriggerEnter(engine::Collider* other) override { Callback.Raise(other); }
};

}  // namespace ru::tovrik::game
