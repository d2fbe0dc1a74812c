/*
 * Redirects a character to NextMoveTarget when a collider with the right tag enters the trigger.
 */
#include "game/core/CharacterMoveTargetChanger.h"

#include "engine/core/Node.h"
#include "engine/physics/Collider.h"
#include "game/core/Character.h"

namespace ru::tovrik::game {

void CharacterMoveTargetChanger::OnTriggerEnter(engine::Collider* other) {
  if (!other || other->node()->tag != TagToInteractWith) return;
  // The collider may sit on a child node, so the search goes up the hierarchy.
  if (auto* character = other->node()->GetComponentInParent<Character>()) character->SetMoveTarget(NextMoveTarget.Get());
}

}  // namespace ru::tovrik::game

ENGINE_REGISTER_COMPONENT(ru::tovrik::game::CharacterMoveTargetChanger, "CharacterMoveTargetChanger");
