#pragma once
#include <string>

#include "engine/assets/TypeRegistry.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class Node;
class Collider;
}  // namespace engine

namespace ru::tovrik::game {

// A trigger zone that hands the figures entering it a new move target: every entering collider tagged
// TagToInteractWith that belongs to a Character sets that figure's target to NextMoveTarget.
class CharacterMoveTargetChanger : public engine::Behaviour {
 public:
  engine::Ref<engine::Node> NextMoveTarget;
  std::string TagToInteractWith = "PuppetPhysics";

  template <class V>
  void Visit(V& v) {
    v("NextMoveTarget", NextMoveTarget);
    v("TagToInteractWith", TagToInteractWith);
  }
  void OnTriggerEnter(engine::Collider* other) override;
};

}  // namespace ru::tovrik::game
