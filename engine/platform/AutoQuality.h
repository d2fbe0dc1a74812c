#pragma once
#include <vector>

namespace engine::platform {

class Quality;

// Finds the highest quality level this machine draws within the frame budget, without changing the
// picture under the player more than it must. It judges windows of WINDOW drawn frames by their 95th
// percentile (the frames right after a change of level or scene are skipped: new targets, first draws,
// loading). Skips and windows are also bounded in time, to what they take at the target frame rate: at a
// level far too heavy a window of slow frames ends after about a second (at least MIN_WINDOW frames), so
// seconds of dropped frames are not spent proving it:
// - over the frame (frames dropped): one level down (two when the window cost more than twice the
//   budget); over the budget but within the frame in TIGHT_WINDOWS windows in a row: one level down (a
//   single tight window on a busy machine is forgiven: it still kept the frame rate). The level
//   that failed is held back: it is tried again only after RETRY_WINDOWS windows in a row with room to
//   spare below it, and that wait doubles each time it fails again, so a borderline level cannot flip
//   back and forth. The held-back level is remembered for the next session too.
// - with room to spare (under STEP_UP_SHARE of the budget in ROOM_WINDOWS windows in a row, or under
//   CLEAR_SHARE in one): one level up, unless that level is held back.
// A first start (nothing remembered) begins at FIRST_START_LEVEL and climbs from there: a level this
// machine cannot hold would show seconds of dropped frames while it stepped down, and the targets of the
// top levels raise the process's memory for good. It keeps watching after it has settled, so a heavier
// scene later still steps down. The level it sets is also the ceiling of Quality (the adaptive controller
// cannot raise the level into dropped frames).
class AutoQuality final {
 public:
  static constexpr int WINDOW = 60;
  static constexpr int SKIP_AFTER_CHANGE = 20;
  static constexpr int MIN_SKIP = 3;
  static constexpr int MIN_WINDOW = 12;
  // "Low": cheap enough for most machines, so the first seconds are smooth everywhere.
  static constexpr int FIRST_START_LEVEL = 1;
  // A software rasteriser (no GPU) is the weakest kind of machine: its first start begins at "Very Low"
  // (at 720 x 1280 even "Low" drops frames there, and its full-size targets stay in memory for good).
  static constexpr int SOFTWARE_FIRST_START_LEVEL = 0;
  // A level costs up to about 1.6 times the one below it: under 0.6 of the budget the next one fits.
  static constexpr double STEP_UP_SHARE = 0.6;
  static constexpr int ROOM_WINDOWS = 2;
  // Under this share one window is proof enough (a strong machine climbs a level a window).
  static constexpr double CLEAR_SHARE = 0.35;
  // About half a minute of frames with room before a held-back level is tried again (a failed retry
  // costs one window of dropped frames, so it is rare, not never: the machine may have been busy).
  static constexpr int RETRY_WINDOWS = 30;
  static constexpr int TIGHT_WINDOWS = 2;
  // What a frame may cost of its period: a tenth is left for the rest of the system.
  static constexpr double BUDGET_SHARE = 0.9;

  // What a session leaves for the next (kept in the desktop settings).
  struct Memory {
    int level = -1;     // where to start; -1: never measured (a first start)
    int heldBack = -1;  // the lowest level that went over budget and has not held since; -1: none
  };

  // frameSeconds: the period of the target frame rate (a frame's work is measured, not the pacing sleep).
  // Levels outside the valid range are clamped; a held-back level at or below the start is ignored.
  // firstStartLevel: where a first start begins (clamped to the valid levels).
  AutoQuality(Quality& quality, double frameSeconds, Memory memory, int firstStartLevel = FIRST_START_LEVEL);

  // One drawn frame's cost in seconds; true when it changed the level.
  bool AddFrame(double seconds);
  // The picture starts over (a scene was loaded): its first frames and the window begun so far do not
  // count.
  void Restart();
  // True once a whole window fitted the budget at the current level (or the level is the lowest).
  bool settled() const { return _settled; }
  // The 95th percentile of the last full window (seconds; 0 before the first), and how many were judged.
  double lastP95() const { return _lastP95; }
  int windowsJudged() const { return _windowsJudged; }
  // What the next session starts from: level is the last one a window fitted at, or the one the last
  // step down went to (a step up counts once a window fits there); unchanged from the start when no
  // window was measured.
  Memory memory() const { return {_chosen, _heldBack < _levels ? _heldBack : -1}; }
  int heldBack() const { return _heldBack < _levels ? _heldBack : -1; }

 private:
  Quality& _quality;
  double _frame;
  double _budget;  // BUDGET_SHARE of the frame
  int _levels;
  int _skipped = 0;            // frames skipped since the last change
  double _skippedSeconds = 0.0;
  double _windowSeconds = 0.0;  // what the frames of the window took
  bool _settled = false;
  double _lastP95 = 0.0;
  int _windowsJudged = 0;
  int _chosen;
  int _heldBack;          // _levels: none
  int _roomStreak = 0;    // windows in a row under STEP_UP_SHARE at the current level
  int _tightStreak = 0;   // windows in a row over the budget but within the frame
  int _retryWait = RETRY_WINDOWS;  // room windows in a row before the held-back level is tried again
  std::vector<double> _window;

  void Change(int level);
  bool StepDown(int level, int steps);
  bool StepUp(int level);
};

}  // namespace engine::platform
