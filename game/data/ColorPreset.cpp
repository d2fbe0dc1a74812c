/*
 * Makes the palette asset type known to the engine's type registry.
 */
#include "game/data/ColorPreset.h"

#include "engine/assets/TypeRegistry.h"

ENGINE_REGISTER_ASSET(ru::tovrik::game::Data::ColorPreset, "ColorPreset");
