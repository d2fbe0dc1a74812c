#pragma once
#include <glm/glm.hpp>

#include "engine/assets/TypeRegistry.h"
#include "engine/core/Behaviour.h"

namespace ru::tovrik::game {

// Sets its object's 2D body's centre of mass (x and y of CenterOfMass) before the first frame.
class CenterOfMassHelper2D : public engine::Behaviour {
 public:
  glm::vec3 CenterOfMass{0.0f};

  template <class V>
  void Visit(V& v) {
    v("CenterOfMass", CenterOfMass);
  }
  void Start() override;
};

}  // namespace ru::tovrik::game
