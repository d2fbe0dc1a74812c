#include "core/ui/UiManager.h"

#include "engine/assets/TypeRegistry.h"

ENGINE_REGISTER_COMPONENT(ru::tovrik::core::UI::UiManager, "UiManager");
