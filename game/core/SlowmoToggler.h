#pragma once
#include "engine/assets/TypeRegistry.h"
#include "engine/core/Behaviour.h"

namespace ru::tovrik::game {

// Switches the game clock between quarter speed and normal speed at once (an authored action of a toggle).
class SlowmoToggler : public engine::Behaviour {
 public:
  // Clock speed 0.25 when slowmo, else 1; the physics step length is left as it is.
  void Slowmo(bool slowmo);

  template <class V>
  void Visit(V& v) {}
  static void Actions(engine::ActionTable<SlowmoToggler>& t) { t("Slowmo", &SlowmoToggler::Slowmo); }
};

}  // namespace ru::tovrik::game
