#pragma once
#include "core/ui/BaseInfoWindow.h"

namespace ru::tovrik::core::UI::Windows {

// A notice (purchase results, chest maintenance).
class WarningWindow : public BaseInfoWindow {
 public:
  static std::shared_ptr<engine::Prefab> GetTemplate();
};

}  // namespace ru::tovrik::core::UI::Windows
