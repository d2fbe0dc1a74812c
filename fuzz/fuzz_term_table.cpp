// The localization table the game reads (CSV of terms by language), merged twice as a second table would be.
#include <cstddef>
#include <cstdint>
#include <string>

#include "packages/localization/TermTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  localization::TermTable table;
  std::string error;
  std::vector<std::string> warnings;
  table.Merge(text, "fuzz", error, &warnings);
  table.Merge(text, "fuzz-again", error, &warnings);
  for (const auto& language : table.languages()) (void)table.FindLanguage(language.name);
  return 0;
}
