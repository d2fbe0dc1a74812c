/*
 * Registers the trigger forwarder as a component; the forwarding is inline in its class.
 */
#include "game/core/utils/TriggerProxy.h"

ENGINE_REGISTER_COMPONENT(ru::tovrik::game::TriggerProxy, "TriggerProxy");
