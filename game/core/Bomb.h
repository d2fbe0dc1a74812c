#pragma once
#include <memory>

#include "engine/assets/TypeRegistry.h"
#include "engine/core/Behaviour.h"

namespace engine {
class Prefab;
struct Collision;
}  // namespace engine

namespace ru::tovrik::game {

// A bomb that explodes when it touches something on LayersToExplode: every figure with a part on
// LayersToDamage within Radius is damaged at once, an explosion effect is spawned, and 0.01 s later the
// bodies in range are pushed away and the bomb is gone.
class Bomb : public engine::Behaviour {
 public:
  int LayersToExplode = 0;  // what sets it off
  int LayersToDamage = 0;   // what it hurts and pushes
  std::shared_ptr<engine::Prefab> ExplosionTemplate;
  float Radius = 10.0f;
  float Force = 10.0f;

  // Sets the bomb off (once): damage in range, the effect, and the push shortly after.
  void Boom();
  // Pushes the bodies in range and removes the bomb.
  void Explosion();
  bool exploding() const { return _exploding; }

  template <class V>
  void Visit(V& v) {
    v("LayersToExplode", LayersToExplode);
    v("LayersToDamage", LayersToDamage);
    v("ExplosionTemplate", ExplosionTemplate);
    v("Radius", Radius);
    v("Force", Force);
  }
  static void Actions(engine::ActionTable<Bomb>& t) { t("Boom", &Bomb::Boom); }
  void OnCollisionEnter(const engine::Collision& collision) override;

 private:
  bool _exploding = false;
};

}  // namespace ru::tovrik::game
