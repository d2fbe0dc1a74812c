#pragma once
#include "engine/assets/TypeRegistry.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/tween/Tween.h"

namespace engine {
class Node;
}

namespace ru::tovrik::game {

// A platform that swings about z by Delta degrees per tap between MinPosition and MaxPosition, reversing
// at the limits (no limits when they are equal). Quick taps add up: running swings are not stopped.
class RotatedPlatform : public engine::Behaviour {
 public:
  float MinPosition = 0.0f;   // degrees
  float MaxPosition = 90.0f;  // degrees
  float Delta = 45.0f;        // degrees per tap
  engine::Ref<engine::Node> Container;  // the object that turns
  engine::RotateMode RotateMode = engine::RotateMode::Fast;

  // Authored action: one swing of Delta over 0.5 s (out-bounce), then reverse Delta at a limit.
  void Move();
  // Maps an Euler angle into -90..270 (angle - 360 above 270).
  static float InspectorRotation(float angle);

  template <class V>
  void Visit(V& v) {
    v("MinPosition", MinPosition);
    v("MaxPosition", MaxPosition);
    v("Delta", Delta);
    v("Container", Container);
    v("RotateMode", RotateMode);
  }
  static void Actions(engine::ActionTable<RotatedPlatform>& t) { t("Move", &RotatedPlatform::Move); }
};

}  // namespace ru::tovrik::game
