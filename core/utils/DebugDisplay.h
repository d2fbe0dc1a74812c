#pragma once
#include <cstddef>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Log.h"

namespace ru::tovrik::core::Utils {

// An on-screen log: while enabled it collects every engine log message with the stack it was logged from,
// newest first (capped at 50000 bytes, cut between characters), and shows the collection in an editable text
// area in the immediate-mode pass.
class DebugDisplay final : public engine::Behaviour {
 public:
  static constexpr size_t MAX_LOG = 50000;
  static std::string myLog;
  std::string output;
  std::string stack;

  template <class V>
  void Visit(V& v) {}

  void OnEnable() override;
  void OnDisable() override;
  void OnGUI() override;
  // One log message (what the log subscription calls).
  void HandleLog(const std::string& message, const std::string& stackTrace);

 private:
  int _listener = 0;
};

}  // namespace ru::tovrik::core::Utils
