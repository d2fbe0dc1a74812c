/*
 * Turns text into a float through strtof, after rewriting both separators to the locale's, and
 * then checks how far strtof got, so that trailing text is an error and not silently dropped.
 */
#include "core/utils/FloatUtils.h"

#include <cctype>
#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

namespace ru::tovrik::core::Utils {

namespace {
void ReplaceAll(std::string& s, const std::string& from, const std::string& to) {
  // Stepping past the inserted text keeps the loop finite when `to` contains `from`, as when "."
  // is replaced by ".".
  for (size_t pos = 0; (pos = s.find(from, pos)) != std::string::npos; pos += to.size()) s.replace(pos, from.size(), to);
}

// The locale's currency decimal separator; the "C" locale leaves it empty, so fall back to the number one.
std::string DecimalSeparator() {
  const std::lconv* conv = std::localeconv();
  if (conv && conv->mon_decimal_point && *conv->mon_decimal_point) return conv->mon_decimal_point;
  if (conv && conv->decimal_point && *conv->decimal_point) return conv->decimal_point;
  return ".";
}
}  // namespace

float FloatUtils::Parse(const std::string& line) {
  std::string text = line;
  const std::string separator = DecimalSeparator();
  ReplaceAll(text, ".", separator);
  ReplaceAll(text, ",", separator);
  const char* begin = text.c_str();
  char* end = nullptr;
  errno = 0;
  float value = std::strtof(begin, &end);
  bool digits = false;
  // strtof also accepts words such as "inf"; requiring a digit in the consumed part rejects them.
  for (const char* p = begin; p < end; ++p) digits = digits || std::isdigit(static_cast<unsigned char>(*p));
  while (end && *end && std::isspace(static_cast<unsigned char>(*end))) ++end;
  if (end == begin || !digits || (end && *end))
    throw std::invalid_argument("FloatUtils.Parse: not a number: \"" + line + "\"");
  // ERANGE is also possible for values too small for float; those are not infinite, so they are
  // returned.
  if (errno == ERANGE && std::isinf(value))
    throw std::out_of_range("FloatUtils.Parse: out of range: \"" + line + "\"");
  return value;
}

}  // namespace ru::tovrik::core::Utils
