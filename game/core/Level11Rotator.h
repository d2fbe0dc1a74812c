#pragma once
#include <cstdint>

#include "engine/assets/TypeRegistry.h"
#include "engine/core/Behaviour.h"

namespace ru::tovrik::game {

// A rotator that spins endlessly about z once tapped and reverses its direction on every further tap.
class Level11Rotator : public engine::Behaviour {
 public:
  int32_t RotationDirection = 0;
  int32_t Speed = 90;  // degrees per second

  // Authored action: the first call spins at -Speed, every further call reverses.
  void Action();

  template <class V>
  void Visit(V& v) {
    v("RotationDirection", RotationDirection);
    v("Speed", Speed);
  }
  static void Actions(engine::ActionTable<Level11Rotator>& t) { t("Action", &Level11Rotator::Action); }
};

}  // namespace ru::tovrik::game
