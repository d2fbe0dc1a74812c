/*
 * Registers the collision forwarder as a component; the forwarding is inline in its class.
 */
#include "game/core/utils/ColliderProxy.h"

ENGINE_REGISTER_COMPONENT(ru::tovrik::game::ColliderProxy, "ColliderProxy");
