#include "core/utils/DebugDisplay.h"

#include <execinfo.h>

#include <cstdlib>

#include <imgui.h>
#include <imgui_stdlib.h>

#include "engine/assets/TypeRegistry.h"
#include "engine/render/Screen.h"

namespace ru::tovrik::core::Utils {

namespace {
// The calling stack of the log line, one frame a line, without the frames of the log and this display.
std::string StackTrace() {
  void* frames[32];
  int count = ::backtrace(frames, 32);
  char** symbols = ::backtrace_symbols(frames, count);
  if (!symbols) return "";
  std::string trace;
  constexpr int kSkipped = 3;  // this function, the listener, the log's dispatch
  for (int i = kSkipped; i < count; ++i) {
    if (!trace.empty()) trace += '\n';
    trace += symbols[i];
  }
  std::free(symbols);
  return trace;
}

// Cuts text to at most maxBytes without splitting a UTF-8 character.
void CutOnCharacter(std::string& text, size_t maxBytes) {
  if (text.size() <= maxBytes) return;
  size_t cut = maxBytes;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  text.resize(cut);
}
}  // namespace

std::string DebugDisplay::myLog;

void DebugDisplay::OnEnable() {
  if (_listener) return;
  _listener = engine::Log::AddListener(
      [this](engine::LogLevel, const std::string& message) { HandleLog(message, StackTrace()); });
}

void DebugDisplay::OnDisable() {
  if (_listener) engine::Log::RemoveListener(_listener);
  _listener = 0;
}

void DebugDisplay::HandleLog(const std::string& message, const std::string& stackTrace) {
  output = message;
  stack = stackTrace;
  myLog = message + "\n" + stackTrace + "\n" + myLog;
  CutOnCharacter(myLog, MAX_LOG);
}

void DebugDisplay::OnGUI() {
  float w = float(engine::Screen::width()), h = float(engine::Screen::height());
  ImGui::SetNextWindowPos(ImVec2(10, 10));
  ImGui::SetNextWindowSize(ImVec2(w - 20, h * 0.5f));
  ImGui::Begin("##debugdisplay", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
  ImGui::InputTextMultiline("##log", &myLog, ImVec2(-1, -1));
  ImGui::End();
}

ENGINE_REGISTER_COMPONENT(DebugDisplay, "DebugDisplay");

}  // namespace ru::tovrik::core::Utils
