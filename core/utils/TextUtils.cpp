/*
 * Picks an English ordinal suffix from a number's last digits.
 */
#include "core/utils/TextUtils.h"

namespace ru::tovrik::core::Utils {

std::string TextUtils::ToOrdinal(int num) {
  std::string text = std::to_string(num);
  if (num <= 0) return text;
  // Tested before the last digit: 112 leaves 12 and becomes "112th", not "112nd".
  switch (num % 100) {
    case 11:
    case 12:
    case 13: return text + "th";
  }
  switch (num % 10) {
    case 1: return text + "st";
    case 2: return text + "nd";
    case 3: return text + "rd";
    default: return text + "th";
  }
}

}  // namespace ru::tovrik::core::Utils
