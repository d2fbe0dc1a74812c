// CSV text resources.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/utils/CSVReader.h"

// Passes the input bytes, embedded zeros included, to the CSV reader and drops the result.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  (void)CSVReader::ReadText(text);
  return 0;
}
