#pragma once
#include "engine/assets/TypeRegistry.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/physics2d/Collider2D.h"

namespace ru::tovrik::game {

// Forwards every 2D collision-enter contact of its object's collider to Callback.
class ColliderProxy2D : public engine::Behaviour {
 public:
  engine::Event<const engine::Collision2D&> Callback;

  template <class V>
  void Visit(V& v) {}
  void OnCollisionEnter2D(const engine::Collision2D& collision) override { Callback.Raise(collision); }
};

}  // namespace ru::tovrik::game
