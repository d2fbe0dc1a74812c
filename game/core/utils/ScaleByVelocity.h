#pragma once
#include <glm/glm.hpp>

#include "engine/assets/TypeRegistry.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class Rigidbody2D;
}

namespace ru::tovrik::game {

// Squashes and stretches its object by its 2D body's speed: stretched by speed x strength + bias along
// `axis`, thinned across it so the scale's length stays that of the start scale.
class ScaleByVelocity : public engine::Behaviour {
 public:
  enum class Axis { X = 0, Y = 1 };

  float bias = 1.0f;
  float strength = 1.0f;
  Axis axis = Axis::Y;
  engine::Ref<engine::Rigidbody2D> rigidbody;

  const glm::vec2& startScale() const { return _startScale; }

  template <class V>
  void Visit(V& v) {
    v("bias", bias);
    v("strength", strength);
    v("axis", axis);
    v("rigidbody", rigidbody);
  }
  void Start() override;
  void Update() override;

 private:
  glm::vec2 _startScale{1.0f};
};

}  // namespace ru::tovrik::game
