// Tap scripts (level solutions and --taps arguments).
#include <cstddef>
#include <cstdint>
#include <string>

#include "game/tools/TapScript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  std::string error;
  (void)ru::tovrik::game::tools::TapScript::Parse(text, error);
  return 0;
}
