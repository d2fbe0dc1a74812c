/*
 * Registers the 2D trigger forwarder as a component; its forwarding is also inline.
 */
#include "game/core/utils/TriggerProxy2D.h"

ENGINE_REGISTER_COMPONENT(ru::tovrik::game::TriggerProxy2D, "TriggerProxy2D");
