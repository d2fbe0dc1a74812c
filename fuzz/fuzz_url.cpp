// Addresses handed to the system's opener (store pages, privacy links).
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/platform/OpenUrl.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string url(reinterpret_cast<const char*>(data), size);
  (void)engine::platform::CheckUrl(url);
  return 0;
}
