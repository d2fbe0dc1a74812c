#pragma once
#include "engine/assets/TypeRegistry.h"
#include "engine/core/Behaviour.h"

namespace ru::tovrik::game {

// Destroys its object Delay seconds (game time) after its first frame.
class DestroyOnDelay : public engine::Behaviour {
 public:
  float Delay = 1.0f;

  template <class V>
  void Visit(V& v) {
    v("Delay", Delay);
  }
  void Start() override;
};

}  // namespace ru::tovrik::game
