#include "core/managers/ServerManager.h"

#include "engine/assets/TypeRegistry.h"

ENGINE_REGISTER_COMPONENT(ru::tovrik::core::Managers::ServerManager, "ServerManager");
