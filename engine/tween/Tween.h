#pragma once
#include <functional>
#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "engine/core/Object.h"
#include "engine/tween/Ease.h"

namespace engine {

class Node;
class Tween;
class Sequence;

// Every factory returns a shared handle: it stays valid after the tween completed or was killed (calls on
// a finished tween do nothing), so code may keep it to test IsActive() or to Kill() it later.
using TweenHandle = std::shared_ptr<Tween>;
using SequenceHandle = std::shared_ptr<Sequence>;

// How rotation tweens interpret their Euler value. The numeric values are stored in authored data.
enum class RotateMode {
  Fast = 0,           // to the end angles (or by them with SetRelative); absolute turns take the shortest way
  FastBeyond360 = 1,  // like Fast, but whole turns are kept: (0,0,720) spins twice
  WorldAxisAdd = 2,   // always adds the angles about the world (parent, for local tweens) axes
  LocalAxisAdd = 3,   // always adds the angles about the object's own axes
};

enum class LoopType {
  Restart = 0,      // every loop starts again from the start value
  Yoyo = 1,         // every other loop plays backwards
  Incremental = 2,  // every loop continues from where the last one ended
};

// How much the tween engine logs: ErrorsOnly hides warnings (a tween killed because its target is gone).
enum class LogBehaviour { Default = 0, Verbose = 1, ErrorsOnly = 2 };

// Engine-wide switches of the tween engine (per engine instance; every fresh engine starts with these).
struct TweenSettings {
  // Tween objects are never reused while a handle to them exists; with recycling off (the game's setting)
  // a finished tween is simply released.
  bool recycleAllByDefault = false;
  // A tween whose target was destroyed, or whose getter/setter throws (a Ref to a destroyed object), is
  // killed without its callbacks instead of failing the frame. Exceptions from callbacks are logged as
  // errors and swallowed. Off: both propagate out of the frame.
  bool useSafeMode = true;
  LogBehaviour logBehaviour = LogBehaviour::Default;
  Ease defaultEase = Ease::OutQuad;
  LoopType defaultLoopType = LoopType::Restart;
  bool defaultAutoKill = true;
};

// A tween: animates a value over a duration with an easing curve, optionally delayed, looped and on real
// (unscaled) time, and calls its callbacks. Tweens advance once per frame in the engine's AfterUpdate phase;
// one made during a frame starts advancing in the next frame.
//
// Fluent set-up right after creation:
//   Tween::DoLocalRotate(node, {0, 0, -90}, 0.5f, RotateMode::Fast)->SetRelative()->SetEase(Ease::OutBounce)
//       ->SetDelay(0.2f)->OnComplete([] { ... });
// Setters change a tween that has not started yet (delay, loops, ease, relative); ease, loops, update type
// and callbacks may also be changed while it runs.
class Tween : public std::enable_shared_from_this<Tween> {
 public:
  virtual ~Tween();
  Tween(const Tween&) = delete;
  Tween& operator=(const Tween&) = delete;

  // ---- factories (the target node is the tween's target: Kill(node) stops it, destroying the node kills it)
  // World / local position to `end`.
  static TweenHandle DoMove(Node* node, const glm::vec3& end, float duration);
  static TweenHandle DoLocalMove(Node* node, const glm::vec3& end, float duration);
  // Local scale to `end` (a float scales all three axes).
  static TweenHandle DoScale(Node* node, const glm::vec3& end, float duration);
  static TweenHandle DoScale(Node* node, float end, float duration);
  // World / local rotation by Euler angles in degrees (engine convention), interpreted by `mode`.
  static TweenHandle DoRotate(Node* node, const glm::vec3& euler, float duration, RotateMode mode = RotateMode::Fast);
  static TweenHandle DoLocalRotate(Node* node, const glm::vec3& euler, float duration,
                                   RotateMode mode = RotateMode::Fast);
  // A value through a getter (read once, when the tween starts) and a setter (every step). No target:
  // give one with SetTarget to make the tween killable by target and protected by safe mode.
  static TweenHandle To(std::function<float()> getter, std::function<void(float)> setter, float end, float duration);
  static TweenHandle To(std::function<glm::vec2()> getter, std::function<void(glm::vec2)> setter,
                        const glm::vec2& end, float duration);
  static TweenHandle To(std::function<glm::vec3()> getter, std::function<void(glm::vec3)> setter,
                        const glm::vec3& end, float duration);
  static TweenHandle To(std::function<glm::vec4()> getter, std::function<void(glm::vec4)> setter,
                        const glm::vec4& end, float duration);
  // An opacity (alpha group, overlay, image colour) through its getter and setter, with `target` as target.
  static TweenHandle DoFade(Object* target, std::function<float()> getter, std::function<void(float)> setter,
                            float endAlpha, float duration);
  // Calls `callback` once after `delay` seconds (real time unless ignoreTimeScale is false).
  static TweenHandle DelayedCall(float delay, std::function<void()> callback, bool ignoreTimeScale = true);
  // An empty sequence; fill it with Append/Join/Insert right away.
  static SequenceHandle NewSequence();

  // ---- by target (targets compare by identity; nested tweens of sequences are not searched)
  // Kills the target's tweens; with complete they first jump to their end and call OnComplete.
  // Returns how many were killed.
  static int Kill(const void* target, bool complete = false);
  static int KillAll(bool complete = false);
  static int Complete(const void* target);
  static int Pause(const void* target);
  static int Play(const void* target);
  static bool IsTweening(const void* target);
  static int TotalActiveTweens();

  // The three start-up switches (recycling, safe mode, log output) of the current engine's tween engine.
  static void Init(bool recycleAllByDefault, bool useSafeMode, LogBehaviour logBehaviour);
  // Settings of the current engine's tween engine (defaults when there is no engine).
  static TweenSettings& Settings();

  // ---- set-up (each returns this tween's handle)
  // Ease::Unset picks TweenSettings::defaultEase.
  TweenHandle SetEase(Ease ease);
  TweenHandle SetEase(Ease ease, float overshootOrAmplitude, float period = 0.0f);
  // A custom curve from [0, 1] to values (0 -> 0 and 1 -> 1 expected).
  TweenHandle SetEase(std::function<float(float)> curve);
  TweenHandle SetDelay(float seconds);
  // loops: the number of plays (1 = once), -1 = forever.
  TweenHandle SetLoops(int loops);
  TweenHandle SetLoops(int loops, LoopType type);
  // true: advance by real time, independent of the time scale (window fades, pauses).
  TweenHandle SetUpdate(bool independentUpdate);
  // The end value is an offset from the start value.
  TweenHandle SetRelative(bool relative = true);
  TweenHandle SetTarget(const Object* target);
  TweenHandle SetTarget(const void* target);
  // false: the tween stays (complete, controllable) after its end instead of being killed.
  TweenHandle SetAutoKill(bool autoKill);
  // Callbacks: OnStart once, when the delay has passed; OnUpdate after every step; OnStepComplete after every
  // loop; OnComplete at the end (not when killed); OnKill when the tween leaves the engine for any reason
  // except a silent safe-mode kill.
  TweenHandle OnStart(std::function<void()> fn);
  TweenHandle OnUpdate(std::function<void()> fn);
  TweenHandle OnStepComplete(std::function<void()> fn);
  TweenHandle OnComplete(std::function<void()> fn);
  TweenHandle OnKill(std::function<void()> fn);

  // ---- control (no effect on a killed tween)
  // Stops the tween where it is; with complete it first jumps to its end and calls OnComplete.
  void Kill(bool complete = false);
  // Jumps to the end (of the current loop for endless tweens) and calls OnComplete.
  void Complete();
  void Pause();
  void Play();
  void TogglePause();
  // Back to the start values and playing again (the delay is waited again when includeDelay).
  void Restart(bool includeDelay = true);
  // Back to the start values, paused.
  void Rewind();

  // ---- state
  // Not killed (a complete tween with auto-kill off stays active).
  bool IsActive() const { return _active; }
  bool IsPlaying() const { return _active && _playing && !_complete; }
  bool IsComplete() const { return _complete; }
  // Length of one loop, or of all loops (-1 for endless ones) with includeLoops.
  float Duration(bool includeLoops = true) const;
  // Seconds played (after the delay); within the current loop unless includeLoops.
  float Elapsed(bool includeLoops = true) const;
  int CompletedLoops() const { return _completedLoops; }
  int Loops() const { return _loops; }
  float Delay() const { return _delay; }
  const void* target() const { return _target; }
  bool isIndependentUpdate() const { return _independentUpdate; }

 protected:
  explicit Tween(float duration);
  // Reads the start values (once, when the tween first starts).
  virtual void Startup() = 0;
  // Shows the value at eased fraction `e` of loop `loopOffset` (0 except for incremental loops, where it
  // is the number of completed loops).
  virtual void Apply(int loopOffset, float e) = 0;
  // Sequences rewind their children when a Restart/Yoyo loop begins.
  virtual void OnLoopChanged(int /*loopIndex*/) {}
  // Whether the target is still alive (no target: true).
  bool TargetAlive() const;
  // Calls a user callback; in safe mode a throwing callback is logged and swallowed.
  void Fire(const std::function<void()>& fn);
  // Moves to `spanTime` seconds since the tween was started (delay included): starts it when the delay has
  // passed, shows the value, fires callbacks. Returns true when it reached its end with this call.
  bool AdvanceTo(double spanTime);
  void ShowAt(double elapsed);
  void MarkKilled(bool fireOnKill);

  float _duration;
  float _delay = 0.0f;
  int _loops = 1;
  LoopType _loopType;
  Ease _ease;
  EaseParams _easeParams;
  std::function<float(float)> _customEase;
  bool _independentUpdate = false;
  bool _relative = false;
  bool _autoKill;

  const void* _target = nullptr;
  std::shared_ptr<LifeToken> _targetLife;

  bool _active = true;
  bool _playing = true;
  bool _started = false;
  bool _complete = false;
  bool _inSequence = false;
  double _spanTime = 0.0;  // since started, delay included
  double _elapsed = 0.0;   // since the delay ended
  int _completedLoops = 0;
  int _lastLoopIndex = 0;
  uint64_t _createdFrame = 0;

  std::function<void()> _onStart, _onUpdate, _onStepComplete, _onComplete, _onKill;

 private:
  friend class TweenManager;
  friend class Sequence;
  // Advances by dt seconds of its own time (manager only): target check, step, completion, auto-kill.
  void Step(double dt);
  // Registers a new tween with the current engine's tween engine.
  static TweenHandle Register(TweenHandle tween);
};

}  // namespace engine
