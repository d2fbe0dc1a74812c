/*
 * Steers the Quality level by the measured cost of frames. AddFrame drives it: it skips the frames
 * after a change, fills a window, takes the 95th percentile and then steps down, watches, settles
 * or steps up. Both steps go through Change, which clears the window and the streaks, so evidence
 * from one level is not used to judge another.
 */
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

AutoQuality::AutoQuality(Quality& quality, double frameSeconds, Memory memory, int firstStartLevel)
    : _quality(quality), _frame(frameSeconds), _budget(frameSeconds * BUDGET_SHARE), _levels(Quality::levelCount()) {
  _window.reserve(WINDOW);
  int top = _levels - 1;
  bool remembered = memory.level >= 0;
  int level = remembered ? std::min(memory.level, top) : std::clamp(firstStartLevel, 0, top);
  _chosen = remembered ? level : -1;
  // With 5 levels and a start at 2, a remembered 3 is kept, while 2 or 7 becomes 5, which stands
  // for none.
  _heldBack = memory.heldBack > level && memory.heldBack <= top ? memory.heldBack : _levels;
  _quality.SetCeiling(level);
  _quality.SetLevel(level);
  Log::Info("Quality: starting at \"" + _quality.levelName() + "\" (" +
            (remembered ? "where the last session settled" : "first start") +
            (_heldBack < _levels ? ", \"" + Quality::names()[size_t(_heldBack)] + "\" held back" : std::string()) +
            ")");
}

void AutoQuality::Change(int level) {
  _quality.SetCeiling(level);
  _quality.SetLevel(level);
  Restart();
  _settled = false;
  _roomStreak = 0;
  _tightStreak = 0;
}

// Leaves the streaks and the retry wait alone; Change resets the streaks itself.
void AutoQuality::Restart() {
  _skipped = 0;
  _skippedSeconds = 0.0;
  _window.clear();
  _windowSeconds = 0.0;
}

bool AutoQuality::StepDown(int level, int steps) {
  // Also true when nothing is held back, since _levels is above every level. Failing at the
  // held-back level itself takes the other branch: 30 windows, then 60, then 120.
  if (level < _heldBack) {
    _heldBack = level;
    _retryWait = RETRY_WINDOWS;
  } else {
    _retryWait *= 2;  // a retry failed again: wait twice as long before the next
  }
  int to = std::max(0, level - steps);
  Change(to);
  _chosen = to;
  Log::Info("Quality: frames over budget (p95 " + Ms(_lastP95) + "), down to \"" + _quality.levelName() + "\"");
  return true;
}

bool AutoQuality::StepUp(int level) {
  bool retry = level + 1 == _heldBack;
  Change(level + 1);
  Log::Info("Quality: room to spare (p95 " + Ms(_lastP95) + "), " + (retry ? "trying again \"" : "trying \"") +
            _quality.levelName() + "\"");
  return true;
}

bool AutoQuality::AddFrame(double seconds) {
  // With a 20 ms frame the time bound is 400 ms: frames of 150 ms end the skip after 3, quick ones
  // after 20.
  if (_skipped < SKIP_AFTER_CHANGE && (_skipped < MIN_SKIP || _skippedSeconds < SKIP_AFTER_CHANGE * _frame)) {
    ++_skipped;
    _skippedSeconds += seconds;
    return false;
  }
  _window.push_back(seconds);
  _windowSeconds += seconds;
  int size = int(_window.size());
  if (size < WINDOW && (size < MIN_WINDOW || _windowSeconds < WINDOW * _frame)) return false;
  // For 60 frames this is index 57, so two frames may be slower; for 12 it is index 11, the
  // slowest. nth_element reorders the window, which is cleared right after.
  auto p95 = _window.begin() + (size * 95) / 100;
  std::nth_element(_window.begin(), p95, _window.end());
  _lastP95 = *p95;
  ++_windowsJudged;
  _window.clear();
  _windowSeconds = 0.0;
  int level = _quality.level();
  _tightStreak = _lastP95 > _budget && _lastP95 <= _frame ? _tightStreak + 1 : 0;
  bool dropping = _lastP95 > _frame || _tightStreak >= TIGHT_WINDOWS;
  // With a 20 ms frame the budget is 18 ms, so a p95 above 36 ms asks for two levels; StepDown
  // stops at 0.
  if (dropping && level > 0) return StepDown(level, _lastP95 > 2.0 * _budget ? 2 : 1);
  if (_tightStreak > 0 && level > 0) {
    _roomStreak = 0;
    Log::Info("Quality: \"" + _quality.levelName() + "\" is over budget but kept the frame rate (p95 " +
              Ms(_lastP95) + "); watching");
    return false;
  }
  // Only a window within the budget, or one at the lowest level, gets this far.
  if (!_settled)
    Log::Info("Quality: \"" + _quality.levelName() + (_lastP95 <= _budget ? "\" holds the frame budget (p95 "
                                                                           : "\", the lowest, is over budget (p95 ") +
              Ms(_lastP95) + ")");
  _settled = true;
  _chosen = level;
  if (level == _heldBack) {  // a retried level held: it is no longer held back
    _heldBack = _levels;
    _retryWait = RETRY_WINDOWS;
  }
  _roomStreak = _lastP95 < _budget * STEP_UP_SHARE ? _roomStreak + 1 : 0;
  if (level + 1 >= _levels) return false;
  // Tested before the CLEAR_SHARE shortcut, so a single cheap window cannot cut the retry wait
  // short.
  if (level + 1 == _heldBack) return _roomStreak >= _retryWait && StepUp(level);
  if (_lastP95 < _budget * CLEAR_SHARE || _roomStreak >= ROOM_WINDOWS) return StepUp(level);
  return false;
}

}  // namespace engine::platform
