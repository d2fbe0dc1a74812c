/*
 * Holds the quality level between 0 and a movable ceiling, with changes going through SetLevel.
 */
#include "engine/platform/Quality.h"

#include <algorithm>

namespace engine::platform {

Quality& Quality::Current() { return Engine::Current().Service<Quality>(); }

const std::vector<std::string>& Quality::names() {
  static const std::vector<std::string> levels = {"Very Low", "Low", "Medium", "High", "Very High", "Ultra"};
  return levels;
}

void Quality::SetLevel(int level) {
  level = std::clamp(level, 0, _ceiling);
  if (level == _level) return;
  _level = level;
  // Raised after the store, so a listener reading level() sees the new value.
  onChanged.Raise(_level);
}

}  // namespace engine::platform

namespace engine::platform {

void Quality::SetCeiling(int level) {
  _ceiling = std::clamp(level, 0, levelCount() - 1);
  // The new ceiling is already stored here; raising it leaves the level alone.
  if (_level > _ceiling) SetLevel(_ceiling);
}

}  // namespace engine::platform
