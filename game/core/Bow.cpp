/*
 * Watches a line of fire on every physics step and launches the linked arrow once, after a delay.
 */
#include "game/core/Bow.h"

#include <algorithm>

#include "engine/core/Node.h"
#include "engine/physics/Collider.h"
#include "engine/physics/LayerMask.h"
#include "game/core/Arrow.h"
#include "game/core/utils/ManagerLookup.h"
#include "game/data/GameDynamicDataContainer.h"

namespace ru::tovrik::game {

void Bow::FixedUpdate() {
  if (_isShoot) return;
  glm::vec3 dir = node()->TransformDirection(Direction);
  int count = engine::Physics::RaycastNonAlloc(node()->position(), dir, _results, engine::Physics::Infinity, LayerMask);
  if (count <= 0) return;
  // Only the first count entries belong to this step. The nearest hit alone decides: a wall at 4
  // in front of a victim at 7 blocks the shot.
  auto nearest = std::min_element(_results.begin(), _results.begin() + count,
                                  [](const engine::RaycastHit& a, const engine::RaycastHit& b) {
                                    return a.distance < b.distance;
                                  });
  engine::Collider* collider = nearest->collider.Get();
  if (!collider || !engine::LayerMask::Contains(ShootLayerMask, collider->node()->layer())) return;
  // Every sighted step schedules one more call; the first one that runs fires.
  Invoke("Shoot", ShootDelay, [this] { Shoot(); });
}

void Bow::Shoot() {
  auto* data = ManagerLookup::Find<Data::GameDynamicDataContainer>();
  // Checked when the delay ends, so a level won in the meantime cancels the shot, and calls queued
  // after the first one do nothing.
  if ((data && data->Temp.CurrentLevelCompleted) || _isShoot) return;
  if (!Arrow) return;
  // The member Arrow hides the class of that name, hence the qualified type.
  auto* arrow = Arrow->GetComponent<game::Arrow>();
  if (!arrow) return;
  arrow->Shoot(node()->TransformDirection(Direction));
  _isShoot = true;
}

}  // namespace ru::tovrik::game

ENGINE_REGISTER_COMPONENT(ru::tovrik::game::Bow, "Bow");
