/*
 * Registers ResourceStaticData with the asset type registry by name.
 */
#include "core/data/ResourceStaticData.h"

#include "engine/assets/TypeRegistry.h"

ENGINE_REGISTER_ASSET(ru::tovrik::core::Data::Static::ResourceStaticData, "ResourceStaticData");
