/*
 * Registers the shield component by name and supplies its template from the same path that
 * UiManager::Awake uses.
 */
#include "core/ui/WindowsShield.h"

#include "engine/assets/TypeRegistry.h"

ENGINE_REGISTER_COMPONENT(ru::tovrik::core::UI::Windows::WindowsShield, "WindowsShield");

namespace ru::tovrik::core::UI::Windows {

std::shared_ptr<engine::Prefab> WindowsShield::GetTemplate() { return GetLinkFromTemplateName("Prefabs/Windows/WindowsShield"); }

}  // namespace ru::tovrik::core::UI::Windows
