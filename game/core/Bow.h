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

// A bow that shoots its arrow once, ShootDelay seconds after something on a victim layer crossed its line
// of fire (Direction, local to the bow). Once sighted the shot happens even if the victim moves on; a won
// level stops it.
class Bow : public engine::Behaviour {
 public:
  glm::vec3 Direction{-1.0f, 0.0f, 0.0f};
  int LayerMask = 0;       // layers the sight ray can hit
  int ShootLayerMask = 0;  // layers that set off a shot
  engine::Ref<engine::Node> Arrow;  // the arrow object (Arrow component, kinematic body until shot)
  float ShootDelay = 0.0f;          // seconds between sighting and shot

  // Fires the arrow along Direction (once per level; not after the level was won).
  void Shoot();
  bool isShoot() const { return _isShoot; }

  template <class V>
  void Visit(V& v) {
    v("Direction", Direction);
    v("LayerMask", LayerMask);
    v("ShootLayerMask", ShootLayerMask);
    v("Arrow", Arrow);
    v("ShootDelay", ShootDelay);
  }
  static void Actions(engine::ActionTable<Bow>& t) { t("Shoot", &Bow::Shoot); }
  void FixedUpdate() override;

 private:
  std::array<engine::RaycastHit, 10> _results{};
  bool _isShoot = false;
};

}  // namespace ru::tovrik::game
