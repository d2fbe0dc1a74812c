/*
 * Schedules the destruction of its own node from Start, passing Delay as the wait.
 */
#include "game/core/DestroyOnDelay.h"

#include "engine/core/Engine.h"
#include "engine/core/Node.h"

namespace ru::tovrik::game {

void DestroyOnDelay::Start() { engine::Destroy(node(), Delay); }

}  // namespace ru::tovrik::game

ENGINE_REGISTER_COMPONENT(ru::tovrik::game::DestroyOnDelay, "DestroyOnDelay");
