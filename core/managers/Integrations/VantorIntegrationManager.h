#pragma once
#include "core/managers/IBaseManager.h"
#include "engine/core/Behaviour.h"

namespace ru::tovrik::core::Managers::Integrations {

// Reports level, advertisement, rating, skin and payment moments as the publisher's events.
class VantorIntegrationManager : public engine::Behaviour, public ::ru::tovrik::core::IBaseManager {
 public:
};

}  // namespace ru::tovrik::core::Managers::Integrations
