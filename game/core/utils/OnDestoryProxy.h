#pragma once
#include "engine/assets/TypeRegistry.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"

namespace ru::tovrik::game {

// Raises Callback when its object is destroyed.
class OnDestoryProxy : public engine::Behaviour {
 public:
  engine::Event<> Callback;

  template <class V>
  void Visit(V& v) {
    v("Callback", Callback);
  }
  void OnDestroy() override;
};

}  // namespace ru::tovrik::game
