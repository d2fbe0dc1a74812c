#pragma once
#include "engine/core/Behaviour.h"

namespace ru::tovrik::game::ui {

// The strip of level markers on the level screen: when enabled, shows the page of eleven levels that
// holds the current one (levels first .. first + 10, first = current / 11 * 11) in the list below it and
// sets the text parameter "current_level" to the current level's number.
class LevelsProgressPanel : public engine::Behaviour {
 public:
  static constexpr int PAGE_SIZE = 11;
  template <class V>
  void Visit(V& v) {}
  void OnEnable() override;
};

}  // namespace ru::tovrik::game::ui
