#include "core/utils/DebugDisplay.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include "engine/assets/TypeRegistry.h"
#include "engine/render/Screen.h"

namespace ru::tovrik::core::Utils {

std::string DebugDisplay::myLog;

void DebugDisplay::OnEnable() {
  if (_listener) return;
  _listener = engine::Log::AddListener([this](engine::LogLevel level, const std::string& message) {
    // The log carries no stack traces; the level stands in its place.
    static const char* names[] = {"Debug", "Info", "Warning", "Error"};
    HandleLog(message, names[int(level) & 3]);
  });
}

void DebugDisplay::OnDisable() {
  if (_listener) engine::Log::RemoveListener(_listener);
  _listener = 0;
}

void DebugDisplay::HandleLog(const std::string& message, const std::string& stackTrace) {
  output = message;
  stack = stackTrace;
  myLog = message + "\n" + stackTrace + "\n" + myLog;
  if (myLog.size() > MAX_LOG) myLog.resize(MAX_LOG);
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
