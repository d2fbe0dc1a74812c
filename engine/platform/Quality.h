#pragma once
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Event.h"

namespace engine::platform {

// Quality levels and the target frame rate of the running engine. Levels go from 0 ("Very Low") to
// levelCount() - 1 ("Ultra"); the renderer reads the level (shadows from "Medium" up, soft shadows and
// full-size shadow maps from "High" up). The target frame rate paces the desktop loop when vsync does not
// (-1: as fast as the display allows).
class Quality final : public EngineService {
 public:
  static constexpr int DEFAULT_LEVEL = 3;

  explicit Quality(Engine& engine) {}
  static Quality& Current();

  int level() const { return _level; }
  // Sets the level, clamped to the valid range and the ceiling; raises onChanged on a real change.
  void SetLevel(int level);
  // The highest level SetLevel reaches (what this machine holds at the target frame rate, found by
  // AutoQuality); lowers the level when it is above. Starts at the top level.
  void SetCeiling(int level);
  int ceiling() const { return _ceiling; }
  // One step up or down (no change at the ends).
  void IncreaseLevel() { SetLevel(_level + 1); }
  void DecreaseLevel() { SetLevel(_level - 1); }
  static int levelCount() { return int(names().size()); }
  static const std::vector<std::string>& names();
  const std::string& levelName() const { return names()[_level]; }

  int targetFrameRate() const { return _targetFrameRate; }
  // Values below 1 other than -1 are taken as -1 (unlimited).
  void SetTargetFrameRate(int fps) { _targetFrameRate = fps >= 1 ? fps : -1; }

  Event<int> onChanged;

 private:
  int _level = DEFAULT_LEVEL;
  int _targetFrameRate = -1;
  int _ceiling = levelCount() - 1;
};

}  // namespace engine::platform
