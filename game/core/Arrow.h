#pragma once
#include <glm/glm.hpp>

#include "engine/assets/TypeRegistry.h"
#include "engine/core/Behaviour.h"

namespace engine {
struct Collision;
}

namespace ru::tovrik::game {

// An arrow with a rigid body (kinematic until shot) and a box collider. Shot, it flies; on its first
// contact it sticks to what it hit: parented to it, moved to the ignore-all layer, without body or
// collider, at the contact point. It hurts figures through their own contact handling (its tag).
class Arrow : public engine::Behaviour {
 public:
  static constexpr float SHOOT_IMPULSE = 100.0f;

  // Makes the body dynamic and gives it an impulse of direction x 100.
  void Shoot(const glm::vec3& direction);
  bool stuck() const { return _stuck; }

  template <class V>
  void Visit(V& v) {}
  void OnCollisionEnter(const engine::Collision& collision) override;

 private:
  bool _stuck = false;
};

}  // namespace ru::tovrik::game
