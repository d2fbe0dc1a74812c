#pragma once
#include "engine/assets/TypeRegistry.h"
#include "game/core/utils/BaseLookAlongDirection.h"

namespace ru::tovrik::game {

// Points its object's forward axis along its direction of motion once it moves at MinVelocity or more.
class LookAlongDirection3 : public BaseLookAlongDirection {
 public:
  template <class V>
  void Visit(V& v) {
    BaseLookAlongDirection::Visit(v);
  }

 protected:
  void React() override;
};

}  // namespace ru::tovrik::game
