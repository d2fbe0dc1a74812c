/*
 * Turns the engine's destroy callback into an event other code can hear.
 */
#include "game/core/utils/OnDestoryProxy.h"

namespace ru::tovrik::game {

void OnDestoryProxy::OnDestroy() { Callback.Raise(); }

}  // namespace ru::tovrik::game

ENGINE_REGISTER_COMPONENT(ru::tovrik::game::OnDestoryProxy, "OnDestoryProxy");
