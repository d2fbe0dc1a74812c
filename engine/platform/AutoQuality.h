#pragma once
#include <vector>

namespace engine::platform {

class Quality;

// Finds the highest quality level this machine draws within the frame budget: it starts at the top
// level, and whenever the 95th percentile of a window of frames costs more than the budget it steps the
// level down and lowers the ceiling with it (so the adaptive controller cannot raise it back into
// dropped frames). The frames right after a change are skipped (new targets, first draws). It keeps
// watching after it has settled, so a heavier scene later still steps down.
class AutoQuality final {
 public:
  static constexpr int WINDOW = 60;
  static constexpr int SKIP_AFTER_CHANGE = 20;

  // budgetSeconds: what one frame may cost (work only, not the pacing sleep).
  AutoQuality(Quality& quality, double budgetSeconds);

  // One frame's cost in seconds; true when it changed the level.
  bool AddFrame(double seconds);
  // True once a whole window fitted the budget at the current level (or the level is the lowest).
  bool settled() const { return _settled; }
  // The 95th percentile of the last full window (seconds; 0 before the first).
  double lastP95() const { return _lastP95; }

 private:
  Quality& _quality;
  double _budget;
  int _skip = SKIP_AFTER_CHANGE;
  bool _settled = false;
  double _lastP95 = 0.0;
  std::vector<double> _window;
};

}  // namespace engine::platform
