#pragma once
#include "engine/assets/TypeRegistry.h"
#include "engine/core/Behaviour.h"

namespace ru::tovrik::game {

// Keeps its object unrotated in the world whatever its parents do.
class ForceRotationIdentity : public engine::Behaviour {
 public:
  template <class V>
  void Visit(V& v) {}
  void Update() override;
};

}  // namespace ru::tovrik::game
