/*
 * Re-indents JSON text in one pass over its characters, tracking nesting depth and whether the
 * current character is quoted, without parsing or validating it.
 */
#include "core/data/JsonUtils.h"

namespace ru::tovrik::core::Utils {

std::string JsonUtils::FormatJson(const std::string& input) {
  const std::string indentUnit = "    ";
  std::string out;
  out.reserve(input.size() * 2);
  int level = 0;
  // Reads level when called, so callers must change the depth first: for [1] the 1 lands at four
  // spaces and the closing bracket at none.
  auto newline = [&] {
    out += '\n';
    for (int i = 0; i < level; ++i) out += indentUnit;
  };
  bool quoted = false;
  for (size_t i = 0; i < input.size(); ++i) {
    char c = input[i];
    if (c == '"' || c == '\'') {
      // A quote is escaped when an odd number of backslashes stands right before it.
      size_t backslashes = 0;
      // Two backslashes before a quote are an escaped backslash, so the quote still toggles; one
      // or three leave it escaped.
      for (size_t j = i; j > 0 && input[j - 1] == '\\'; --j) ++backslashes;
      if (backslashes % 2 == 0) quoted = !quoted;
      out += c;
      continue;
    }
    if (quoted) {
      out += c;
      continue;
    }
    switch (c) {
      case '{':
      case '[':
        out += c;
        ++level;
        newline();
        break;
      case '}':
      case ']':
        // Stops at zero, so surplus closing brackets cannot drive the depth negative.
        if (level > 0) --level;
        newline();
        out += c;
        break;
      case ',':
        out += c;
        newline();
        break;
      case ':':
        out += " : ";
        break;
      default:
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') out += c;
    }
  }
  return out;
}

}  // namespace ru::tovrik::core::Utils
