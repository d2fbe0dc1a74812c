/*
 * Registers the component and supplies its own template path; set-up, texts and buttons are
 * inherited from BaseInfoWindow.
 */
#include "core/ui/BlockWindow.h"

#include "engine/assets/TypeRegistry.h"

ENGINE_REGISTER_COMPONENT(ru::tovrik::core::UI::Windows::BlockWindow, "BlockWindow");

namespace ru::tovrik::core::UI::Windows {

std::shared_ptr<engine::Prefab> BlockWindow::GetTemplate() { return GetLinkFromTemplateName("Prefabs/Windows/BlockWindow"); }

}  // namespace ru::tovrik::core::UI::Windows
