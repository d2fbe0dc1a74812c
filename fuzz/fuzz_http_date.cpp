// The HTTP Date header of the time server, as the network time reads it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "publisher/NetTime.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string value(reinterpret_cast<const char*>(data), size);
  (void)ru::tovrik::publisher::NetTime::ParseDateHeader(value);
  return 0;
}
