#pragma once
#include "engine/assets/TypeRegistry.h"
#include "engine/core/Behaviour.h"

namespace ru::tovrik::game {

// Destroys its object when the pointer is pressed on its collider.
class DestroyOnClick : public engine::Behaviour {
 public:
  template <class V>
  void Visit(V& v) {}
  void OnMouseDown() override;
};

}  // namespace ru::tovrik::game
