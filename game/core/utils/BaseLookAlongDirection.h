#pragma once
#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"

namespace ru::tovrik::game {

// Measures its object's velocity from its motion every physics step and lets a subclass turn the object
// along it.
class BaseLookAlongDirection : public engine::Behaviour {
 public:
  float MinVelocity = 0.01f;

  const glm::vec3& velocity() const { return _velocity; }

  template <class V>
  void Visit(V& v) {
    v("MinVelocity", MinVelocity);
  }
  void OnEnable() override;
  void FixedUpdate() override;

 protected:
  // Called after every measurement with the new `_velocity`.
  virtual void React() = 0;
  glm::vec3 _previous{0.0f};
  glm::vec3 _velocity{0.0f};

 private:
  void Measure();
};

}  // namespace ru::tovrik::game
