#pragma once
#include "core/ui/SimpleListItem.h"

namespace ru::tovrik::game::ui {

// One level marker: "Previous" (done), "Current" (being played) or "Next" (to come), and "Bonus" on the
// current and coming levels that hold a skin bearer while a skin is left to win.
class LevelItem : public ::ru::tovrik::core::Utils::SimpleList::SimpleListItem {
 public:
  template <class V>
  void Visit(V& v) {}
  void UpdateInternal() override;
};

}  // namespace ru::tovrik::game::ui
