#pragma once
#include <cstdint>

#include "engine/assets/TypeRegistry.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class Node;
}

namespace ru::tovrik::game {

// A platform that steps between positions MinPosition..MaxPosition, one step per Move; it reverses at
// either end. The step itself is played by the animation objects (each moves the platform one step
// when activated and deactivates itself when done).
class Level10Platform : public engine::Behaviour {
 public:
  int32_t CurrentPosition = 0;
  int32_t MinPosition = -1;
  int32_t MaxPosition = 1;
  int32_t Delta = 1;
  engine::Ref<engine::Node> IncreaseAnimation;
  engine::Ref<engine::Node> DecreaseAnimation;

  // Authored action: one step in the current direction (0 -> 1 -> 0 -> -1 -> 0 ... with the defaults).
  void Move();

  template <class V>
  void Visit(V& v) {
    v("CurrentPosition", CurrentPosition);
    v("MinPosition", MinPosition);
    v("MaxPosition", MaxPosition);
    v("Delta", Delta);
    v("IncreaseAnimation", IncreaseAnimation);
    v("DecreaseAnimation", DecreaseAnimation);
  }
  static void Actions(engine::ActionTable<Level10Platform>& t) { t("Move", &Level10Platform::Move); }
};

}  // namespace ru::tovrik::game
