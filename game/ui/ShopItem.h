#pragma once
#include "core/ui/SimpleListItem.h"

namespace ru::tovrik::game::ui {

// One skin of the shop list: "Locked" while not owned; owned skins show "Unlocked" with their "Icon" and
// "Selected" when worn. Tapping an owned skin wears it.
class ShopItem : public ::ru::tovrik::core::Utils::SimpleList::SimpleListItem {
 public:
  template <class V>
  void Visit(V& v) {}
  void OnEnable() override;
  void OnDisable() override;
  void UpdateInternal() override;
  void OnClick();
};

}  // namespace ru::tovrik::game::ui
