/*
 * Fills the strip of level markers with the page around the current level and publishes that
 * level's number to the localised texts. Both happen on enabling, so a later level change shows
 * only after the panel is enabled again.
 */
#include "game/ui/LevelsProgressPanel.h"

#include <string>

#include "core/managers/LocalizationManager.h"
#include "core/ui/SimpleList.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "game/ui/UiAccess.h"

ENGINE_REGISTER_COMPONENT(ru::tovrik::game::ui::LevelsProgressPanel, "LevelsProgressPanel");

namespace ru::tovrik::game::ui {

using ::ru::tovrik::core::Utils::SimpleList::MakeListData;
using ::ru::tovrik::core::Utils::SimpleList::SimpleList;

void LevelsProgressPanel::OnEnable() {
  int current = God().CurrentLevelIndex();
  // Integer division rounds down to the start of a page: current 13 gives 13 / 11 * 11 = 11, so
  // the page covers indices 11 to 21 and the text parameter becomes "14".
  int first = current / PAGE_SIZE * PAGE_SIZE;
  if (auto* list = node()->GetComponentInChildren<SimpleList>(true))
    list->SetData(MakeListData(StaticData().GetLevels(first, PAGE_SIZE)));
  else
    engine::Log::Warning("LevelsProgressPanel: no list below \"" + node()->name + "\"");
  Manager<TovrikCore::Scripts::ru::tovrik::core::Managers::LocalizationManager>()->SetParameter(
      "current_level", std::to_string(current + 1));
}

}  // namespace ru::tovrik::game::ui
