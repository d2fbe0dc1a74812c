/*
 * Registers a component that has no stored fields or logic.
 */
#include "engine/ui/GraphicRaycaster.h"

#include "engine/assets/TypeRegistry.h"

ENGINE_REGISTER_COMPONENT(engine::GraphicRaycaster, "GraphicRaycaster");
