#pragma once
#include "engine/assets/TypeRegistry.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class Rigidbody2D;
}

namespace ru::tovrik::game {

// Turns its object about z along its 2D body's velocity while it moves at minVelocity or more.
class LookAlongVelocity : public engine::Behaviour {
 public:
  float minVelocity = 0.01f;
  engine::Ref<engine::Rigidbody2D> rigidbody;

  template <class V>
  void Visit(V& v) {
    v("minVelocity", minVelocity);
    v("rigidbody", rigidbody);
  }
  void Update() override;
};

}  // namespace ru::tovrik::game
