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

AutoQuality::AutoQuality(Quality& quality, double budgetSeconds, int startLevel)
    : _quality(quality), _budget(budgetSeconds), _lowestFailed(Quality::levelCount()) {
  _window.reserve(WINDOW);
  int level = std::clamp(startLevel, 0, Quality::levelCount() - 1);
  _quality.SetCeiling(level);
  _quality.SetLevel(level);
}

AutoQuality::AutoQuality(Quality& quality, double budgetSeconds)
    : AutoQuality(quality, budgetSeconds, Quality::levelCount() - 1) {}

void AutoQuality::Change(int level) {
  _quality.SetCeiling(level);
  _quality.SetLevel(level);
  _skip = SKIP_AFTER_CHANGE;
  _settled = false;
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
  int level = _quality.level();
  if (_lastP95 > _budget && level > 0) {
    _lowestFailed = std::min(_lowestFailed, level);
    Change(level - 1);
    _chosen = level - 1;
    Log::Info("Quality: frames over budget (p95 " + Ms(_lastP95) + "), down to \"" + _quality.levelName() + "\"");
    return true;
  }
  if (!_settled)
    Log::Info("Quality: \"" + _quality.levelName() + (_lastP95 <= _budget ? "\" holds the frame budget (p95 "
                                                                           : "\", the lowest, is over budget (p95 ") +
              Ms(_lastP95) + ")");
  _settled = true;
  _chosen = level;
  if (_lastP95 < _budget * STEP_UP_SHARE && level + 1 < _lowestFailed && level + 1 < Quality::levelCount()) {
    Change(level + 1);
    Log::Info("Quality: room to spare (p95 " + Ms(_lastP95) + "), trying \"" + _quality.levelName() + "\"");
    return true;
  }
  return false;
}

}  // namespace engine::platform
