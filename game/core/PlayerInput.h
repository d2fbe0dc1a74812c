#pragma once
#include <string>

#include "engine/assets/TypeRegistry.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"

namespace ru::tovrik::game {

// Event with the raw value of an input axis.
using InputAxisEvent = engine::Event<float>;

// Reads two input axes every frame and raises their raw values (feeds a CharacterMotor's MoveHorizontal
// and MoveVertical).
class PlayerInput : public engine::Behaviour {
 public:
  std::string horizontalAxis = "Horizontal";
  std::string verticalAxis = "Vertical";
  InputAxisEvent onHorizontalInputAxis;
  InputAxisEvent onVerticalInputAxis;

  template <class V>
  void Visit(V& v) {
    v("horizontalAxis", horizontalAxis);
    v("verticalAxis", verticalAxis);
    v("onHorizontalInputAxis", onHorizontalInputAxis);
    v("onVerticalInputAxis", onVerticalInputAxis);
  }
  void Update() override;
};

}  // namespace ru::tovrik::game
