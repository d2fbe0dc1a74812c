#pragma once
#include "engine/assets/TypeRegistry.h"
#include "game/core/utils/BaseLookAlongDirection.h"

namespace ru::tovrik::game {

// Turns its object about z toward its direction of motion in the x-y plane, half way per physics step;
// below MinVelocity it keeps heading for the last direction.
class LookAlongDirection2 : public BaseLookAlongDirection {
 public:
  float nextAngle() const { return _nextAngle; }

  template <class V>
  void Visit(V& v) {
    BaseLookAlongDirection::Visit(v);
  }

 protected:
  void React() override;

 private:
  float _nextAngle = 0.0f;
};

}  // namespace ru::tovrik::game
