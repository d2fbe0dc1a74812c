#pragma once
#include "engine/assets/TypeRegistry.h"
#include "engine/core/Ref.h"
#include "packages/ragdoll/ActiveRagdoll.h"
#include "packages/ragdoll/UserControl.h"

namespace engine {
class Node;
}

namespace ru::tovrik::game {

// The walking controller of a figure: turns its move target into the movement command that the figure's
// third-person controller reads. It walks straight at the target in its own horizontal plane, stops within
// stoppingDistance and starts again only beyond stoppingDistance x stoppingThreshold; the command is the
// exact zero vector while it stands. Disabled (limp or dead figure), the last command stays.
class CharacterAI : public ragdoll::UserControl {
 public:
  engine::Ref<engine::Node> moveTarget;
  engine::Ref<ragdoll::ActiveRagdoll> targetPuppet;  // carried, not used
  float stoppingDistance = 0.5f;
  float stoppingThreshold = 1.5f;
  bool isAttacking = false;  // carried, not used
  float attackTimer = 0.0f;  // seconds spent standing still

  // True while the figure stands (its command is the zero vector).
  bool CanAttack() const;

  template <class V>
  void Visit(V& v) {
    UserControl::Visit(v);
    v("moveTarget", moveTarget);
    v("targetPuppet", targetPuppet);
    v("stoppingDistance", stoppingDistance);
    v("stoppingThreshold", stoppingThreshold);
    v("isAttacking", isAttacking);
    v("attackTimer", attackTimer);
  }

  void Update() override;
};

}  // namespace ru::tovrik::game
