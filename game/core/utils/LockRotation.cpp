/*
 * Reads the parent's rotation once in Awake and reapplies it every Update; with no parent, the
 * identity default is held.
 */
#include "game/core/utils/LockRotation.h"

#include "engine/core/Node.h"

namespace ru::tovrik::game {

void LockRotation::Awake() {
  if (auto* parent = node()->parent()) _startRotation = parent->localRotation();
}

void LockRotation::Update() { node()->SetRotation(_startRotation); }

}  // namespace ru::tovrik::game

ENGINE_REGISTER_COMPONENT(ru::tovrik::game::LockRotation, "LockRotation");
