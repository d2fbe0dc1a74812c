/*
 * Turns frame times into a rate, smooths it over an interval and shows the result as one line.
 * Update builds that line from the collected rates, and OnGUI draws it with ImGui only when no
 * text component was found. Start has to run first, since it looks for that component and loads
 * the countdown.
 */
#include "core/managers/FPSDisplay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <imgui.h>

#include "engine/assets/TypeRegistry.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/ui/Text.h"

namespace ru::tovrik::core::Managers {

std::string FPSDisplay::Format(float fps) {
  char buffer[64];
  // A rate of 0 gives 0 ms instead of a division by zero; 60 gives "60.00 FPS (16.7 ms)".
  float ms = fps != 0.0f ? 1000.0f / fps : 0.0f;
  std::snprintf(buffer, sizeof buffer, "%.2f FPS (%.1f ms)", fps, ms);
  return buffer;
}

void FPSDisplay::Start() {
  if (!uguiText) uguiText = GetComponent<engine::Text>();
  _timeleft = updateInterval;
}

void FPSDisplay::Update() {
  float scale = engine::Time::timeScale();
  float dt = engine::Time::deltaTime();
  // time scale ÷ scaled frame time is the real rate; a paused frame uses the real frame time instead.
  float rate = dt > 0.0f ? scale / dt : (engine::Time::unscaledDeltaTime() > 0.0f ? 1.0f / engine::Time::unscaledDeltaTime() : 0.0f);
  _accum += rate;
  ++_frames;
  _timeleft -= dt;
  if (_timeleft > 0.0f) return;
  _currentFPS = _frames > 0 ? _accum / float(_frames) : 0.0f;
  _average += (std::abs(_currentFPS) - _average) * 0.1f;
  // The step limits how far one refresh can move the median. With average and median at 60, a
  // reading of 200 lifts the average to 74, so at a learn rate of 0.05 the median rises by 3.7 to
  // 63.7.
  float step = _average * medianLearnrate;
  _median += std::clamp(_currentFPS - _median, -step, step);
  _label = Format(showMedian ? _median : _currentFPS);
  if (auto* text = uguiText.Get()) text->SetText(_label);
  _timeleft = updateInterval;
  _accum = 0.0f;
  _frames = 0;
}

void FPSDisplay::OnGUI() {
  // The label stays empty until the first interval has run out, so nothing is drawn before then.
  if (uguiText || _label.empty()) return;
  ImGui::SetNextWindowPos(ImVec2(10, 10));
  ImGui::SetNextWindowBgAlpha(0.5f);
  ImGui::Begin("##fps", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoInputs |
                   ImGuiWindowFlags_NoSavedSettings);
  ImGui::TextUnformatted(_label.c_str());
  ImGui::End();
}

ENGINE_REGISTER_COMPONENT(FPSDisplay, "FPSDisplay");

}  // namespace ru::tovrik::core::Managers
