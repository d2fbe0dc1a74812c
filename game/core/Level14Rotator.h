#pragma once
#include <cstdint>

#include "engine/assets/TypeRegistry.h"
#include "engine/core/Behaviour.h"
#include "engine/tween/Ease.h"

namespace ru::tovrik::game {

// A rotator that turns by a fixed angle about z per tap; a tap during a turn stops it where it is and
// starts a new full turn from there.
class Level14Rotator : public engine::Behaviour {
 public:
  int32_t RotationAngle = -90;  // degrees
  float RotationTime = 0.5f;    // seconds
  engine::Ease Ease = engine::Ease::OutBounce;

  // Authored action: turn by RotationAngle over RotationTime.
  void Action();

  template <class V>
  void Visit(V& v) {
    v("RotationAngle", RotationAngle);
    v("RotationTime", RotationTime);
    v("Ease", Ease);
  }
  static void Actions(engine::ActionTable<Level14Rotator>& t) { t("Action", &Level14Rotator::Action); }
};

}  // namespace ru::tovrik::game
