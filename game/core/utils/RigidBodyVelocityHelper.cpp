/*
 * Finds a body once in Awake and samples its velocity every fixed step for later readers.
 */
#include "game/core/utils/RigidBodyVelocityHelper.h"

#include "engine/core/Node.h"
#include "engine/physics/Rigidbody.h"

namespace ru::tovrik::game {

void RigidBodyVelocityHelper::Awake() {
  _rigidBody = GetComponent<engine::Rigidbody>();
  // The object's own body wins; children are searched only when it has none.
  if (!_rigidBody) _rigidBody = GetComponentInChildren<engine::Rigidbody>(true);
}

void RigidBodyVelocityHelper::FixedUpdate() {
  if (_rigidBody) _prevVelocity = _rigidBody->velocity();
}

}  // namespace ru::tovrik::game

ENGINE_REGISTER_COMPONENT(ru::tovrik::game::RigidBodyVelocityHelper, "RigidBodyVelocityHelper");
