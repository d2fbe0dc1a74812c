#pragma once
#include <vector>

namespace engine::platform {

class Quality;

// Finds the highest quality level this machine draws within the frame budget. It starts at a given level
// (the one it chose in an earlier session, or the top). Whenever the 95th percentile of a window of frames
// costs more than the budget it steps the level down and lowers the ceiling with it (so the adaptive
// controller cannot raise it back into dropped frames); that level has failed and is not tried again in
// this session. A window with clear headroom (95th percentile under STEP_UP_SHARE of the budget) steps one
// level up, unless that level has failed: a start below what the machine holds still climbs to it. The
// frames right after a change are skipped (new targets, first draws). It keeps watching after it has
// settled, so a heavier scene later still steps down.
class AutoQuality final {
 public:
  static constexpr int WINDOW = 60;
  static constexpr int SKIP_AFTER_CHANGE = 20;
  // Two thirds of a budget of 0.9 frames is 0.6 of the frame: the level above costs well under twice as
  // much on every tier, so it has a fair chance of fitting.
  static constexpr double STEP_UP_SHARE = 2.0 / 3.0;

  // budgetSeconds: what one frame may cost (work only, not the pacing sleep). startLevel is clamped to the
  // valid levels.
  AutoQuality(Quality& quality, double budgetSeconds, int startLevel);
  AutoQuality(Quality& quality, double budgetSeconds);  // starts at the top level

  // One frame's cost in seconds; true when it changed the level.
  bool AddFrame(double seconds);
  // True once a whole window fitted the budget at the current level (or the level is the lowest).
  bool settled() const { return _settled; }
  // The 95th percentile of the last full window (seconds; 0 before the first).
  double lastP95() const { return _lastP95; }
  // The level to start at next time: the last one a window fitted at, or the one the last step down went
  // to; -1 before a window was measured. A step up counts once a window fits there.
  int chosenLevel() const { return _chosen; }

 private:
  Quality& _quality;
  double _budget;
  int _skip = SKIP_AFTER_CHANGE;
  bool _settled = false;
  double _lastP95 = 0.0;
  int _lowestFailed;  // levels from here up went over the budget in this session
  int _chosen = -1;
  std::vector<double> _window;

  void Change(int level);
};

}  // namespace engine::platform
