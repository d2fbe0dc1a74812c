/*
 * Casts sight rays in the physics step while no target is held, then passes what it finds to the
 * sibling CharacterAI.
 */
#include "game/core/Enemy.h"

#include <algorithm>

#include "engine/core/Node.h"
#include "engine/physics/Collider.h"
#include "engine/physics/LayerMask.h"
#include "game/core/Character.h"
#include "game/core/CharacterAI.h"

namespace ru::tovrik::game {

void Enemy::FixedUpdate() {
  if (_target) return;
  Check(glm::vec3(-1.0f, 0.0f, 0.0f));
  if (_target) return;
  Check(glm::vec3(1.0f, 0.0f, 0.0f));
}

void Enemy::Check(const glm::vec3& dir) {
  glm::vec3 origin = node()->position() + _offset;
  int count = engine::Physics::RaycastNonAlloc(origin, dir, _results, engine::Physics::Infinity, LayerMask);
  if (count <= 0) return;
  // Only the first count entries are sorted, since the rest of the reused buffer can hold older
  // hits.
  std::sort(_results.begin(), _results.begin() + count,
            [](const engine::RaycastHit& a, const engine::RaycastHit& b) { return a.distance < b.distance; });
  Character* self = GetComponentInParent<Character>();
  engine::Node* seen = nullptr;
  for (int i = 0; i < count; ++i) {
    engine::Collider* collider = _results[size_t(i)].collider.Get();
    if (!collider) return;
    if (self && collider->node()->GetComponentInParent<Character>() == self) continue;
    seen = collider->node();
    break;
  }
  // Hits at 0.2 (own part), 1.5 (wall) and 3 (victim) leave the wall as seen, so no target is set.
  if (!seen || !engine::LayerMask::Contains(ShootLayerMask, seen->layer())) return;
  _target = seen;
  if (auto* ai = GetComponent<CharacterAI>()) {
    ai->moveTarget = seen;
    // Makes CharacterAI use speed 1.0 instead of 0.5.
    ai->walkByDefault = false;
  }
}

}  // namespace ru::tovrik::game

ENGINE_REGISTER_COMPONENT(ru::tovrik::game::Enemy, "Enemy");
