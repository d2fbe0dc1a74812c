#include "core/managers/Integrations/VantorIntegrationManager.h"

#include "engine/assets/TypeRegistry.h"

ENGINE_REGISTER_COMPONENT(ru::tovrik::core::Managers::Integrations::VantorIntegrationManager, "VantorIntegrationManager");
