/*
 * Registers the window component by name and supplies the template that
 * UiManager::OpenWindow<WarningWindow> asks for when it builds the window.
 */
#include "core/ui/WarningWindow.h"

#include "engine/assets/TypeRegistry.h"

ENGINE_REGISTER_COMPONENT(ru::tovrik::core::UI::Windows::WarningWindow, "WarningWindow");

namespace ru::tovrik::core::UI::Windows {

std::shared_ptr<engine::Prefab> WarningWindow::GetTemplate() { return GetLinkFromTemplateName("Prefabs/Windows/WarningWindow"); }

}  // namespace ru::tovrik::core::UI::Windows
