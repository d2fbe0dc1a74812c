#include "core/data/StaticDataContainer.h"

#include "engine/assets/TypeRegistry.h"

ENGINE_REGISTER_ASSET(ru::tovrik::core::Data::Static::StaticDataContainer, "StaticDataContainer");
