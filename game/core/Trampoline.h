#pragma once
#include <optional>

#include <glm/glm.hpp>

#include "engine/assets/TypeRegistry.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/physics/Collision.h"

namespace engine {
class Node;
}

namespace ru::tovrik::game {

// Throws the figures that land on it: on the first contact since the last physics step (its own collider
// or a child box collider), the next step stops every body part of the touching kind of that figure and
// gives each an impulse of the trampoline's transform applied to Force as a point (position, rotation and
// scale of the trampoline all enter it), then plays BounceAnimation. The figure itself goes limp on
// touching a "Trampoline"-tagged object and gets up again on "Ground".
class Trampoline : public engine::Behaviour {
 public:
  glm::vec3 Force{0.0f};
  engine::Ref<engine::Node> BounceAnimation;

  // Contact handler of the trampoline's colliders: remembers the first contact of a step.
  void OnContact(const engine::Collision& collision);

  template <class V>
  void Visit(V& v) {
    v("Force", Force);
    v("BounceAnimation", BounceAnimation);
  }
  void Start() override;
  void FixedUpdate() override;
  void OnCollisionEnter(const engine::Collision& collision) override { OnContact(collision); }

 private:
  std::optional<engine::Collision> _lastCollision;
};

}  // namespace ru::tovrik::game
