#pragma once
#include "engine/assets/TypeRegistry.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"

namespace ru::tovrik::game {

// A tappable 3D object that raises onClick when tapped (a tap that a UI element took never reaches it).
class ObjectButton : public engine::Behaviour {
 public:
  engine::Event<> onClick;

  template <class V>
  void Visit(V& v) {
    v("onClick", onClick);
  }
  void OnMouseUpAsButton() override;
};

}  // namespace ru::tovrik::game
