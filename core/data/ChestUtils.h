#pragma once
#include <string>

namespace ru::tovrik::core::Data::Static {
class ChestStaticData;
}

namespace ru::tovrik::core::Utils {

class ChestUtils {
 public:
  // The first guaranteed reward's amount text followed by the display name of that resource; "" for a
  // chest without guaranteed rewards.
  static std::string GetFirstItemDescription(Data::Static::ChestStaticData& chest);
};

}  // namespace ru::tovrik::core::Utils
