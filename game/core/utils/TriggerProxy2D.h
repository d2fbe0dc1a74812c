#pragma once
#include "engine/assets/TypeRegistry.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"

namespace engine {
class Collider2D;
}

namespace ru::tovrik::game {

// Forwards every 2D collider that enters its object's 2D trigger zone to Callback.
class TriggerProxy2D : public engine::Behaviour {
 public:
  engine::Event<engine::Collider2D*> Callback;

  template <class V>
  void Visit(V& v) {}
  void OnTriggerEnter2D(engine::Collider2D* other) override { Callback.Raise(other); }
};

}  // namespace ru::tovrik::game
