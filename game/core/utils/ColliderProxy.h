#pragma once
#include "engine/assets/TypeRegistry.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/physics/Collision.h"

namespace ru::tovrik::game {

// Forwards every collision-enter contact of its object's collider to Callback, so another component
// (a character, a trampoline) hears the contacts of a body part or a child collider.
class ColliderProxy : public engine::Behaviour {
 public:
  engine::Event<const engine::Collision&> Callback;

  template <class V>
  void Visit(V& v) {}
  void OnCollisionEnter(const engine::Collision& collision) override { Callback.Raise(collision); }
};

}  // namespace ru::tovrik::game
