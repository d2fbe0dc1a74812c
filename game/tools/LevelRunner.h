#pragma once
#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "game/tools/TapScript.h"

namespace engine {
class Engine;
class Node;
}  // namespace engine

namespace ru::tovrik::game {
class Character;
class SampleSceneManager;
}  // namespace ru::tovrik::game

namespace ru::tovrik::game::tools {

class RecordingAnalytics;

struct LevelRunOptions {
  int levelIndex = 0;
  TapScript script;           // taps to deliver (times from the level start)
  double timeLimit = 30.0;    // game seconds; the script's own limit wins when it has one
  double fps = 60.0;          // frames per second of the virtual clock
  double afterWinSeconds = 0.0;  // keep playing this long after the outcome (lets the result window open)
  const std::atomic<bool>* stop = nullptr;  // Run() ends the attempt early once this turns true
};

// What one scripted attempt at a level did.
struct LevelRunResult {
  struct Exit {
    std::string who;  // "hero" or "bearer"
    double time = 0.0;
  };
  struct Tap {
    double time = 0.0;
    std::string button;
    std::string route;     // "screen" (projected with the main camera and routed), "direct" (no camera)
    bool accepted = false; // the level button took the tap
    std::string problem;   // why it did not reach a button, "" when it did
  };
  struct Event {
    double time = 0.0;
    std::string name;
    nlohmann::json params;
  };

  int levelIndex = 0;
  std::string levelIdent;
  bool bonus = false;            // the level holds a skin bearer carrying a skin to win
  std::string outcome = "none";  // "win", "death", "timeout" or "error"
  double outcomeTime = 0.0;      // game seconds from the level start
  std::string error;             // for "error"
  std::string died;              // "hero" or "bearer" for a death
  std::string skinStatus;        // "Inactive", "Active" or "Collected" at the end
  std::string window;            // result window open at the end ("" for none)
  std::vector<Exit> exits;
  std::vector<Tap> taps;
  std::vector<Event> events;     // analytics and integration events sent during the attempt

  bool won() const { return outcome == "win"; }
  bool bearerSaved() const { return skinStatus == "Collected"; }
  // The result as JSON lines: one per tap, exit and event in time order, then the outcome line.
  std::vector<std::string> ToJsonLines() const;
};

// Plays one level of the real game in an engine: sets the level index, loads "SampleScene", waits for the
// level controller's Init, delivers the taps through the engine's tap routing (the button's world
// position projected with the main camera; the node's own tap calls only when there is no camera) and
// reports what happened. Run drives a virtual clock; Begin/Step/Finish let a caller with its own frame
// loop (a renderer, a recorder) play the same script frame by frame.
class LevelRunner {
 public:
  explicit LevelRunner(engine::Engine& engine);
  ~LevelRunner();
  LevelRunner(const LevelRunner&) = delete;
  LevelRunner& operator=(const LevelRunner&) = delete;

  // Plays a whole attempt on the virtual clock.
  LevelRunResult Run(const LevelRunOptions& options);

  // Starts an attempt: boots the game when the engine has none, sets the level index and reloads the
  // level scene. False (with result().error) when the level cannot be placed.
  bool Begin(const LevelRunOptions& options);
  // One frame: delivers the taps that are due, ticks the engine (a virtual clock advances by 1/fps),
  // follows the figures. False once the attempt has its outcome (or ran out of time).
  bool Step();
  // Ends the attempt (unsubscribes) and returns its result.
  LevelRunResult Finish();
  const LevelRunResult& result() const { return _result; }
  // Game seconds since the level started.
  double elapsed() const;

  // Number of authored levels in the static data (0 before the game is booted).
  int LevelCount();
  // Boots the game (loads "SampleScene" and waits for every manager). False with the reason.
  bool Boot(std::string& error);

 private:
  void DeliverDueTaps();
  void CheckTapAcceptance();
  void Watch();
  void Unwatch();
  void Record(const std::string& name, nlohmann::json params);
  engine::Node* FindButton(const std::string& name) const;

  engine::Engine& _engine;
  LevelRunOptions _options;
  LevelRunResult _result;
  double _startTime = 0.0;
  double _limit = 0.0;
  double _stopAt = -1.0;
  size_t _nextTap = 0;
  struct PendingTap {
    size_t index;
    engine::Ref<engine::Node> node;
    double lastClickTime;
    bool enabled;
  };
  std::vector<PendingTap> _pending;
  bool _running = false;
  engine::Ref<RecordingAnalytics> _recorder;  // reads null once its engine is gone
  std::vector<std::function<void()>> _unsubscribe;
};

}  // namespace ru::tovrik::game::tools
