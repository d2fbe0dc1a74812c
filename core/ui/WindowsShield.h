#pragma once
#include "core/ui/BaseWindow.h"

namespace ru::tovrik::core::UI::Windows {

// The dimming shield behind the topmost window that wants it.
class WindowsShield : public BaseWindow {
 public:
  static std::shared_ptr<engine::Prefab> GetTemplate();
};

}  // namespace ru::tovrik::core::UI::Windows
