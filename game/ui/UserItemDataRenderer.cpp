/*
 * Fills a list row from the user item bound to it, setting the icon and the amount independently
 * of each other.
 */
#include "game/ui/UserItemDataRenderer.h"

#include "core/data/BaseStaticData.h"
#include "core/data/UserItemData.h"
#include "core/utils/SceneObjectUtils.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/core/Node.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

ENGINE_REGISTER_COMPONENT(ru::tovrik::game::ui::UserItemDataRenderer, "UserItemDataRenderer");

namespace ru::tovrik::game::ui {

using ::ru::tovrik::core::Data::Dynamic::User::UserItemData;
using ::ru::tovrik::core::Utils::SceneObjectUtils;

void UserItemDataRenderer::UpdateInternal() {
  // Data of another type, or none, leaves the row as it was.
  auto item = Data.As<UserItemData>();
  if (!item) return;
  // A missing node, component or static record skips only the icon; the count below is still
  // updated.
  if (engine::Node* icon = SceneObjectUtils::FindDescendent(node(), "Icon"))
    if (auto* image = icon->GetComponent<engine::Image>())
      if (auto record = item->BaseStaticData()) image->SetSprite(record->IconPath());
  if (engine::Node* count = SceneObjectUtils::FindDescendent(node(), "Count"))
    if (auto* text = count->GetComponent<engine::Text>()) text->SetText(item->StringAmount());
}

}  // namespace ru::tovrik::game::ui
