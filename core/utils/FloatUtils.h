#pragma once
#include <string>

namespace ru::tovrik::core::Utils {

class FloatUtils {
 public:
  // Parses a number written with "." or "," as decimal separator (both become the current locale's
  // separator first). Throws std::invalid_argument for a malformed number and std::out_of_range for one
  // beyond float.
  static float Parse(const std::string& line);
};

}  // namespace ru::tovrik::core::Utils
