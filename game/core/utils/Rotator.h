#pragma once
#include <glm/glm.hpp>

#include "engine/assets/TypeRegistry.h"
#include "engine/core/Behaviour.h"

namespace ru::tovrik::game {

// Spins its object by Rotation degrees (about its own axes) every Time seconds of game time.
class Rotator : public engine::Behaviour {
 public:
  glm::vec3 Rotation{0.0f, 10.0f, 0.0f};
  float Time = 1.0f;

  template <class V>
  void Visit(V& v) {
    v("Rotation", Rotation);
    v("Time", Time);
  }
  void Update() override;
};

}  // namespace ru::tovrik::game
