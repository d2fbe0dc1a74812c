#pragma once
#include <array>

#include <glm/glm.hpp>

#include "engine/assets/TypeRegistry.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/physics/Physics.h"

namespace engine {
class Node;
}

namespace ru::tovrik::game {

// The sight of an enemy figure, on its "Character Controller" next to the CharacterAI: every physics step,
// until it has locked on, it looks left and then right along a horizontal line; the first thing seen that
// is not part of itself becomes its target when it is on a victim layer (ShootLayerMask), and the figure
// runs at it. Anything else on the line (a wall) blocks the sight. The kill happens on contact (Character).
class Enemy : public engine::Behaviour {
 public:
  int LayerMask = 0;       // layers the sight rays can hit (obstacles and victims)
  int ShootLayerMask = 0;  // layers that count as a victim

  bool IsTargetFounded() const { return static_cast<bool>(_target); }
  engine::Node* target() const { return _target.Get(); }
  // One sight test along a world direction from the object's position + offset.
  void Check(const glm::vec3& dir);

  template <class V>
  void Visit(V& v) {
    v("LayerMask", LayerMask);
    v("ShootLayerMask", ShootLayerMask);
  }
  void FixedUpdate() override;

 private:
  std::array<engine::RaycastHit, 10> _results{};
  engine::Ref<engine::Node> _target;
  glm::vec3 _offset{0.0f, 0.5f, 0.0f};
};

}  // namespace ru::tovrik::game
