#pragma once
#include "core/ui/BaseInfoWindow.h"

namespace ru::tovrik::core::UI::Windows {

// Blocks input while something is in progress (a purchase, a replay share).
class BlockWindow : public BaseInfoWindow {
 public:
  static std::shared_ptr<engine::Prefab> GetTemplate();
};

}  // namespace ru::tovrik::core::UI::Windows
