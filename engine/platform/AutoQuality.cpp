#include "engine/platform/AutoQuality.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/core/Log.h"
#include "engine/platform/Quality.h"

namespace engine::platform {

namespace {

std::string Ms(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f ms", seconds * 1000.0);
  return text;
}

}  // namespace

AutoQuality::AutoQuality(Quality& quality, double budgetSeconds) : _quality(quality), _budget(budgetSeconds) {
  _window.reserve(WINDOW);
  _quality.SetCeiling(Quality::levelCount() - 1);
  _quality.SetLevel(Quality::levelCount() - 1);
}

bool AutoQuality::AddFrame(double seconds) {
  if (_skip > 0) {
    --_skip;
    return false;
  }
  _window.push_back(seconds);
  if (int(_window.size()) < WINDOW) return false;
  auto p95 = _window.begin() + (WINDOW * 95) / 100;
  std::nth_element(_window.begin(), p95, _window.end());
  _lastP95 = *p95;
  _window.clear();
  if (_lastP95 <= _budget || _quality.level() == 0) {
    if (!_settled)
      Log::Info("Quality: \"" + _quality.levelName() + (_lastP95 <= _budget ? "\" holds the frame budget (p95 "
                                                                             : "\", the lowest, is over budget (p95 ") +
                Ms(_lastP95) + ")");
    _settled = true;
    return false;
  }
  int lower = _quality.level() - 1;
  _quality.SetCeiling(lower);
  _quality.SetLevel(lower);
  Log::Info("Quality: frames over budget (p95 " + Ms(_lastP95) + "), down to \"" + _quality.levelName() + "\"");
  _skip = SKIP_AFTER_CHANGE;
  return true;
}

}  // namespace engine::platform
