#pragma once
#include "core/ui/SimpleListItem.h"

namespace ru::tovrik::game::ui {

// One user item of a list (a chest's rewards): the "Icon" of its static record and its amount in "Count".
class UserItemDataRenderer : public ::ru::tovrik::core::Utils::SimpleList::SimpleListItem {
 public:
  template <class V>
  void Visit(V& v) {}
  void UpdateInternal() override;
};

}  // namespace ru::tovrik::game::ui
