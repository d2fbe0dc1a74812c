#pragma once
#include "core/ui/BaseInfoWindow.h"

namespace ru::tovrik::core::UI::Windows {

// A question with yes and no.
class DialogWindow : public BaseInfoWindow {
 public:
  static std::shared_ptr<engine::Prefab> GetTemplate();
};

}  // namespace ru::tovrik::core::UI::Windows
