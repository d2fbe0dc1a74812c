/*
 * Registers the 2D collision forwarder as a component; its forwarding is also inline.
 */
#include "game/core/utils/ColliderProxy2D.h"

ENGINE_REGISTER_COMPONENT(ru::tovrik::game::ColliderProxy2D, "ColliderProxy2D");
