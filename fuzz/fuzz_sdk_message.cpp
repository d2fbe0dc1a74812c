// Messages from the publisher's native SDK.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "publisher/OstrelSDKManager.h"

// Sends the same bytes through both message entry points of one bridge component, then runs a
// frame. The engine is created before the bridge node, and both are static, so state built up by
// one input is still there for the next.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::unique_ptr<engine::Engine> engineInstance = [] {
    engine::Log::SetConsoleEnabled(false);
    return std::make_unique<engine::Engine>();
  }();
  static ru::tovrik::publisher::OstrelSDKManager* bridge =
      engine::Node::Create("OstrelSDKManager")->AddComponent<ru::tovrik::publisher::OstrelSDKManager>();
  std::string message(reinterpret_cast<const char*>(data), size);
  bridge->NativeCallGame(message);
  bridge->AndroidCallGame(message);
  engineInstance->RunFrames(1);
  return 0;
}
