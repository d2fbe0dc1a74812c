// Templates and scene descriptions (level files are designer data, but a broken one must not crash).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/assets/Prefab.h"
#include "engine/core/Node.h"
#include "engine/json/Json.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

// Parses the bytes as JSON, builds a node tree from them, destroys it at once and runs one frame
// on an engine kept across inputs.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::unique_ptr<engine::Engine> engineInstance = [] {
    engine::Log::SetConsoleEnabled(false);
    return std::make_unique<engine::Engine>();
  }();
  // With exceptions turned off, malformed text gives a discarded value, which the next check turns
  // into an early return.
  auto description = engine::Json::parse(reinterpret_cast<const char*>(data), reinterpret_cast<const char*>(data) + size,
                                         nullptr, false);
  if (description.is_discarded()) return 0;
  std::string error;
  if (engine::Node* node = engine::BuildFromJson(description, nullptr, "fuzz", error)) engine::DestroyImmediate(node);
  engineInstance->RunFrames(1);
  return 0;
}
