/*
 * Registers the component and points GetTemplate at its own prefab; the yes and no handling comes
 * from BaseInfoWindow.
 */
#include "core/ui/DialogWindow.h"

#include "engine/assets/TypeRegistry.h"

ENGINE_REGISTER_COMPONENT(ru::tovrik::core::UI::Windows::DialogWindow, "DialogWindow");

namespace ru::tovrik::core::UI::Windows {

std::shared_ptr<engine::Prefab> DialogWindow::GetTemplate() { return GetLinkFromTemplateName("Prefabs/Windows/DialogWindow"); }

}  // namespace ru::tovrik::core::UI::Windows
