/*
 * Registers the command-holding base component, whose class is defined entirely inline.
 */
#include "packages/ragdoll/UserControl.h"

#include "engine/assets/TypeRegistry.h"

ENGINE_REGISTER_COMPONENT(ragdoll::UserControl, "UserControl");
