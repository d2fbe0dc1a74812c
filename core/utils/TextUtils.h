#pragma once
#include <string>

namespace ru::tovrik::core::Utils {

class TextUtils {
 public:
  // English ordinal: 1 -> "1st", 12 -> "12th", 23 -> "23rd"; numbers up to 0 have no suffix.
  static std::string ToOrdinal(int num);
};

}  // namespace ru::tovrik::core::Utils
