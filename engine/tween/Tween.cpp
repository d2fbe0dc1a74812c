/*
 * Runs single tweens from creation to kill. The factories build a ValueTween, RotationTween or
 * IntervalTween and hand it to the current engine's TweenManager through Register; without an
 * engine the handle comes back inactive. Step checks the target and calls AdvanceTo, which waits
 * out the delay, calls Startup once to read the start values, and lets ShowAt turn elapsed time
 * into a loop index and an eased fraction for Apply. Callbacks go through Fire and can kill the
 * tween, so AdvanceTo tests _active again after them. Complete and Rewind jump straight to an end
 * without AdvanceTo.
 */
#include "engine/tween/Tween.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/TweenManager.h"

namespace engine {

namespace {

// Null when no engine is current; callers must test for it, and Settings then falls back to a
// static object.
TweenManager* CurrentManager() {
  Engine* engine = Engine::TryCurrent();
  return engine ? &engine->Service<TweenManager>() : nullptr;
}

// Most step-complete callbacks one frame fires for a very short looping tween (the rest are skipped).
constexpr int kMaxStepCallbacksPerFrame = 1000;

template <class T>
class ValueTween final : public Tween {
 public:
  ValueTween(std::function<T()> getter, std::function<void(T)> setter, const T& end, float duration)
      : Tween(duration), _getter(std::move(getter)), _setter(std::move(setter)), _end(end) {}

 protected:
  void Startup() override {
    // A missing getter gives T{} as the start. From 2 with end 5 the change is 3; with _relative
    // the change is 5 and the tween ends at 7.
    _start = _getter ? _getter() : T{};
    _change = _relative ? _end : _end - _start;
  }
  void Apply(int loopOffset, float e) override {
    // With Incremental loops loopOffset adds whole changes: start 0, change 10, loop index 2 and e
    // 0.5 give 25.
    if (_setter) _setter(_start + _change * (float(loopOffset) + e));
  }

 private:
  std::function<T()> _getter;
  std::function<void(T)> _setter;
  T _end;
  T _start{};
  T _change{};
};

// Waits and calls back: delayed calls, sequence callbacks.
class IntervalTween final : public Tween {
 public:
  explicit IntervalTween(float duration) : Tween(duration) {}

 protected:
  void Startup() override {}
  void Apply(int, float) override {}
};

// Brings an angle into (-180, 180], the shortest equivalent turn: 270 becomes -90, -270 becomes
// 90, and -180 becomes 180.
float WrapDegrees(float angle) {
  angle = std::fmod(angle, 360.0f);
  if (angle > 180.0f) angle -= 360.0f;
  if (angle <= -180.0f) angle += 360.0f;
  return angle;
}

// q raised to an integer power (k whole turns of the same rotation).
glm::quat Power(const glm::quat& q, int k) {
  if (k == 0) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
  float angle = glm::angle(q);
  // A rotation this small has no dependable axis to turn about, so it counts as none.
  if (angle < 1e-7f) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
  return glm::angleAxis(angle * float(k), glm::axis(q));
}

// Works in two ways: the Fast modes interpolate Euler angles from the start, while the add modes
// multiply quaternions onto the start rotation. The node pointer is not owned; callers test
// TargetAlive before they advance the tween.
class RotationTween final : public Tween {
 public:
  RotationTween(Node* node, bool local, const glm::vec3& value, float duration, RotateMode mode)
      : Tween(duration), _node(node), _local(local), _value(value), _mode(mode) {}

 protected:
  void Startup() override {
    _startQ = _local ? _node->localRotation() : _node->rotation();
    if (_mode == RotateMode::Fast || _mode == RotateMode::FastBeyond360) {
      _startEuler = QuatToEuler(_startQ);
      glm::vec3 end = _relative ? _startEuler + _value : _value;
      _change = end - _startEuler;
      // A turn from 350 to 10 is -340 as a plain difference and wraps to 20. Relative angles are
      // left alone, so a requested 270 is not turned into -90.
      if (_mode == RotateMode::Fast && !_relative)
        _change = glm::vec3(WrapDegrees(_change.x), WrapDegrees(_change.y), WrapDegrees(_change.z));
    } else {
      _change = _value;  // the add modes are always relative
    }
  }
  void Apply(int loopOffset, float e) override {
    glm::quat q;
    switch (_mode) {
      case RotateMode::Fast:
      case RotateMode::FastBeyond360:
        q = EulerToQuat(_startEuler + _change * (float(loopOffset) + e));
        break;
      case RotateMode::WorldAxisAdd:
        // Multiplying on the left turns about the fixed outer axes, on the right (next case) about
        // the object's own. Finished loops and the current part are separate factors: 90 degrees
        // about one axis, loopOffset 2 and e 0.5 give 180 plus 45.
        q = EulerToQuat(_change * e) * Power(EulerToQuat(_change), loopOffset) * _startQ;
        break;
      case RotateMode::LocalAxisAdd:
        q = _startQ * Power(EulerToQuat(_change), loopOffset) * EulerToQuat(_change * e);
        break;
    }
    q = glm::normalize(q);
    if (_local)
      _node->SetLocalRotation(q);
    else
      _node->SetRotation(q);
  }

 private:
  Node* _node;
  bool _local;
  glm::vec3 _value;
  RotateMode _mode;
  glm::quat _startQ{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 _startEuler{0.0f};
  glm::vec3 _change{0.0f};
};

// Returns a killed tween and not null, so that chained setters on the result keep working; they
// only fill in fields of a tween that is not registered here.
TweenHandle DeadTween(const char* what) {
  Log::Error(std::string("Tween: ") + what + " without a target node; the tween does nothing");
  auto tween = std::make_shared<IntervalTween>(0.0f);
  tween->Kill();
  return tween;
}

}  // namespace

// ---------------------------------------------------------------- construction and registration

Tween::Tween(float duration) : _duration(std::isfinite(duration) ? std::max(0.0f, duration) : 0.0f) {
  // A non-finite duration has become 0. The ease, loop type and auto-kill defaults are copied
  // here, so changing them later leaves existing tweens as they are; useSafeMode is different, as
  // Fire and Step read it each time.
  const TweenSettings& s = Settings();
  _ease = s.defaultEase;
  _loopType = s.defaultLoopType;
  _autoKill = s.defaultAutoKill;
  _easeParams = DefaultEaseParams();
}

Tween::~Tween() = default;

TweenHandle Tween::Register(TweenHandle tween) {
  TweenManager* manager = CurrentManager();
  if (!manager) {
    Log::Error("Tween: no engine is running; the tween does nothing");
    tween->_active = false;
    return tween;
  }
  manager->Add(tween);
  return tween;
}

TweenHandle Tween::DoMove(Node* node, const glm::vec3& end, float duration) {
  if (!node) return DeadTween("DoMove");
  // The lambdas keep the bare node pointer; the life token stored by SetTarget below is what lets
  // TargetAlive notice that the node is gone.
  auto t = std::make_shared<ValueTween<glm::vec3>>([node] { return node->position(); },
                                                   [node](glm::vec3 v) { node->SetPosition(v); }, end, duration);
  t->SetTarget(static_cast<const Object*>(node));
  return Register(t);
}

TweenHandle Tween::DoLocalMove(Node* node, const glm::vec3& end, float duration) {
  if (!node) return DeadTween("DoLocalMove");
  auto t = std::make_shared<ValueTween<glm::vec3>>([node] { return node->localPosition(); },
                                                   [node](glm::vec3 v) { node->SetLocalPosition(v); }, end, duration);
  t->SetTarget(static_cast<const Object*>(node));
  return Register(t);
}

TweenHandle Tween::DoScale(Node* node, const glm::vec3& end, float duration) {
  if (!node) return DeadTween("DoScale");
  auto t = std::make_shared<ValueTween<glm::vec3>>([node] { return node->localScale(); },
                                                   [node](glm::vec3 v) { node->SetLocalScale(v); }, end, duration);
  t->SetTarget(static_cast<const Object*>(node));
  return Register(t);
}

TweenHandle Tween::DoScale(Node* node, float end, float duration) {
  return DoScale(node, glm::vec3(end), duration);
}

TweenHandle Tween::DoRotate(Node* node, const glm::vec3& euler, float duration, RotateMode mode) {
  if (!node) return DeadTween("DoRotate");
  auto t = std::make_shared<RotationTween>(node, false, euler, duration, mode);
  t->SetTarget(static_cast<const Object*>(node));
  return Register(t);
}

TweenHandle Tween::DoLocalRotate(Node* node, const glm::vec3& euler, float duration, RotateMode mode) {
  if (!node) return DeadTween("DoLocalRotate");
  auto t = std::make_shared<RotationTween>(node, true, euler, duration, mode);
  t->SetTarget(static_cast<const Object*>(node));
  return Register(t);
}

TweenHandle Tween::To(std::function<float()> getter, std::function<void(float)> setter, float end, float duration) {
  return Register(std::make_shared<ValueTween<float>>(std::move(getter), std::move(setter), end, duration));
}
TweenHandle Tween::To(std::function<glm::vec2()> getter, std::function<void(glm::vec2)> setter,
                      const glm::vec2& end, float duration) {
  return Register(std::make_shared<ValueTween<glm::vec2>>(std::move(getter), std::move(setter), end, duration));
}
TweenHandle Tween::To(std::function<glm::vec3()> getter, std::function<void(glm::vec3)> setter,
                      const glm::vec3& end, float duration) {
  return Register(std::make_shared<ValueTween<glm::vec3>>(std::move(getter), std::move(setter), end, duration));
}
TweenHandle Tween::To(std::function<glm::vec4()> getter, std::function<void(glm::vec4)> setter,
                      const glm::vec4& end, float duration) {
  return Register(std::make_shared<ValueTween<glm::vec4>>(std::move(getter), std::move(setter), end, duration));
}

TweenHandle Tween::DoFade(Object* target, std::function<float()> getter, std::function<void(float)> setter,
                          float endAlpha, float duration) {
  auto t = std::make_shared<ValueTween<float>>(std::move(getter), std::move(setter), endAlpha, duration);
  t->SetTarget(static_cast<const Object*>(target));
  return Register(t);
}

TweenHandle Tween::DelayedCall(float delay, std::function<void()> callback, bool ignoreTimeScale) {
  // Zero length plus a delay: on the first step that reaches the delay, ShowAt reports the end at
  // once and AdvanceTo fires the callback as OnComplete.
  auto t = std::make_shared<IntervalTween>(0.0f);
  t->SetDelay(delay);
  t->SetUpdate(ignoreTimeScale);
  t->OnComplete(std::move(callback));
  return Register(t);
}

SequenceHandle Tween::NewSequence() {
  // The constructor is private and open to Tween as a friend, which std::make_shared is not, hence
  // the plain new. The typed pointer is kept because Register returns a TweenHandle.
  auto s = std::shared_ptr<Sequence>(new Sequence());
  Register(s);
  return s;
}

// ---------------------------------------------------------------- by target

int Tween::Kill(const void* target, bool complete) {
  TweenManager* manager = CurrentManager();
  if (!manager || !target) return 0;
  int count = 0;
  for (auto& t : manager->Active()) {
    // Kill only clears _active and does not take the tween off this list, so killed entries are
    // skipped here to keep the count right.
    if (t->_target != target || !t->_active) continue;
    t->Kill(complete);
    ++count;
  }
  return count;
}

int Tween::KillAll(bool complete) {
  TweenManager* manager = CurrentManager();
  if (!manager) return 0;
  int count = 0;
  for (auto& t : manager->Active()) {
    if (!t->_active) continue;
    t->Kill(complete);
    ++count;
  }
  return count;
}

int Tween::Complete(const void* target) {
  TweenManager* manager = CurrentManager();
  if (!manager || !target) return 0;
  int count = 0;
  for (auto& t : manager->Active()) {
    if (t->_target != target || !t->_active || t->_complete) continue;
    t->Complete();
    ++count;
  }
  return count;
}

int Tween::Pause(const void* target) {
  TweenManager* manager = CurrentManager();
  if (!manager || !target) return 0;
  int count = 0;
  for (auto& t : manager->Active()) {
    if (t->_target != target || !t->IsPlaying()) continue;
    t->Pause();
    ++count;
  }
  return count;
}

int Tween::Play(const void* target) {
  TweenManager* manager = CurrentManager();
  if (!manager || !target) return 0;
  int count = 0;
  for (auto& t : manager->Active()) {
    if (t->_target != target || !t->_active || t->_playing || t->_complete) continue;
    t->Play();
    ++count;
  }
  return count;
}

bool Tween::IsTweening(const void* target) {
  TweenManager* manager = CurrentManager();
  if (!manager || !target) return false;
  for (auto& t : manager->Active())
    if (t->_target == target && t->IsPlaying()) return true;
  return false;
}

int Tween::TotalActiveTweens() {
  TweenManager* manager = CurrentManager();
  return manager ? int(manager->Active().size()) : 0;
}

void Tween::Init(bool recycleAllByDefault, bool useSafeMode, LogBehaviour logBehaviour) {
  TweenSettings& s = Settings();
  s.recycleAllByDefault = recycleAllByDefault;
  s.useSafeMode = useSafeMode;
  s.logBehaviour = logBehaviour;
}

TweenSettings& Tween::Settings() {
  if (TweenManager* manager = CurrentManager()) return manager->settings;
  static TweenSettings detached;
  return detached;
}

// ---------------------------------------------------------------- set-up

TweenHandle Tween::SetEase(Ease ease) {
  _ease = ease == Ease::Unset ? Settings().defaultEase : ease;
  _easeParams = DefaultEaseParams();
  // A custom curve takes precedence over _ease wherever both are read, so it has to be cleared for
  // the new choice to show.
  _customEase = nullptr;
  return shared_from_this();
}

TweenHandle Tween::SetEase(Ease ease, float overshootOrAmplitude, float period) {
  _ease = ease == Ease::Unset ? Settings().defaultEase : ease;
  _easeParams = {overshootOrAmplitude, period};
  _customEase = nullptr;
  return shared_from_this();
}

TweenHandle Tween::SetEase(std::function<float(float)> curve) {
  _customEase = std::move(curve);
  return shared_from_this();
}

TweenHandle Tween::SetDelay(float seconds) {
  // Fixed once started, because AdvanceTo subtracts the delay from _spanTime and a new value would
  // make the tween jump. Negative and non-finite delays become 0.
  if (!_started) _delay = std::isfinite(seconds) ? std::max(0.0f, seconds) : 0.0f;
  return shared_from_this();
}

TweenHandle Tween::SetLoops(int loops) { return SetLoops(loops, _loopType); }

TweenHandle Tween::SetLoops(int loops, LoopType type) {
  // Every negative count is stored as -1 and 0 becomes 1, so _loops is never 0.
  _loops = loops < 0 ? -1 : std::max(1, loops);
  _loopType = type;
  return shared_from_this();
}

TweenHandle Tween::SetUpdate(bool independentUpdate) {
  _independentUpdate = independentUpdate;
  return shared_from_this();
}

TweenHandle Tween::SetRelative(bool relative) {
  if (!_started) _relative = relative;
  return shared_from_this();
}

TweenHandle Tween::SetTarget(const Object* target) {
  _target = target;
  _targetLife = target ? target->Life() : nullptr;
  return shared_from_this();
}

TweenHandle Tween::SetTarget(const void* target) {
  _target = target;
  // A plain pointer has no life token, so TargetAlive stays true and the target serves only for
  // matching.
  _targetLife = nullptr;
  return shared_from_this();
}

TweenHandle Tween::SetAutoKill(bool autoKill) {
  _autoKill = autoKill;
  return shared_from_this();
}

TweenHandle Tween::OnStart(std::function<void()> fn) {
  _onStart = std::move(fn);
  return shared_from_this();
}
TweenHandle Tween::OnUpdate(std::function<void()> fn) {
  _onUpdate = std::move(fn);
  return shared_from_this();
}
TweenHandle Tween::OnStepComplete(std::function<void()> fn) {
  _onStepComplete = std::move(fn);
  return shared_from_this();
}
TweenHandle Tween::OnComplete(std::function<void()> fn) {
  _onComplete = std::move(fn);
  return shared_from_this();
}
TweenHandle Tween::OnKill(std::function<void()> fn) {
  _onKill = std::move(fn);
  return shared_from_this();
}

// ---------------------------------------------------------------- control

void Tween::Kill(bool complete) {
  if (!_active) return;
  // Complete may already have killed the tween through _autoKill; MarkKilled ignores the second
  // call, so OnKill fires once.
  if (complete && !_complete && TargetAlive()) Complete();
  MarkKilled(true);
}

void Tween::Complete() {
  if (!_active || _complete) return;
  if (!TargetAlive()) {
    MarkKilled(false);
    return;
  }
  // Keep the handle alive while callbacks run (one of them may drop the last other reference).
  auto self = shared_from_this();
  // A tween still in its delay or never stepped has to read its start values first, or Apply would
  // work from empty ones.
  if (!_started) {
    _started = true;
    _spanTime = _delay;
    Startup();
    Fire(_onStart);
  }
  int loopIndex = _loops < 0 ? _completedLoops : _loops - 1;
  if (_duration > 0.0f) _elapsed = double(_duration) * (loopIndex + 1);
  _spanTime = _delay + _elapsed;
  if (loopIndex != _lastLoopIndex) {
    OnLoopChanged(loopIndex);
    _lastLoopIndex = loopIndex;
  }
  // With Yoyo the last loop may run backwards: 2 loops end at t = 0, the start value, and 3 loops
  // at t = 1.
  bool backwards = _loopType == LoopType::Yoyo && (loopIndex % 2 == 1);
  float t = backwards ? 0.0f : 1.0f;
  float e = _customEase ? _customEase(t) : EvaluateEase(_ease, t, _easeParams);
  Apply(_loopType == LoopType::Incremental ? loopIndex : 0, e);
  _completedLoops = loopIndex + 1;
  _complete = true;
  Fire(_onUpdate);
  Fire(_onComplete);
  if (_autoKill) MarkKilled(true);
}

void Tween::Pause() {
  if (_active) _playing = false;
}

void Tween::Play() {
  if (_active) _playing = true;
}

void Tween::TogglePause() {
  if (_active) _playing = !_playing;
}

void Tween::Restart(bool includeDelay) {
  Rewind();
  if (!_active) return;
  // Rewind has set _spanTime to 0, which would wait for the delay again; starting at _delay skips
  // it.
  if (!includeDelay) _spanTime = _delay;
  _playing = true;
}

void Tween::Rewind() {
  if (!_active) return;
  // _started is left set, so a replay uses the start values read the first time and OnStart does
  // not fire again. A tween that never started has nothing to show.
  if (_started && TargetAlive()) {
    if (_lastLoopIndex != 0) OnLoopChanged(0);
    float e = _customEase ? _customEase(0.0f) : EvaluateEase(_ease, 0.0f, _easeParams);
    Apply(0, e);
  }
  _lastLoopIndex = 0;
  _complete = false;
  _completedLoops = 0;
  _spanTime = 0.0;
  _elapsed = 0.0;
  _playing = false;
}

// ---------------------------------------------------------------- state

float Tween::Duration(bool includeLoops) const {
  if (!includeLoops) return _duration;
  return _loops < 0 ? -1.0f : _duration * float(_loops);
}

float Tween::Elapsed(bool includeLoops) const {
  if (includeLoops || _duration <= 0.0f) return float(_elapsed);
  return float(std::fmod(_elapsed, double(_duration)));
}

// ---------------------------------------------------------------- stepping

bool Tween::TargetAlive() const { return !_targetLife || _targetLife->alive; }

void Tween::Fire(const std::function<void()>& fn) {
  if (!fn) return;
  if (!Settings().useSafeMode) {
    fn();
    return;
  }
  try {
    fn();
  } catch (const std::exception& e) {
    if (auto* manager = CurrentManager()) manager->Error(std::string("Tween: a callback failed: ") + e.what());
  } catch (...) {
    if (auto* manager = CurrentManager()) manager->Error("Tween: a callback failed");
  }
}

void Tween::MarkKilled(bool fireOnKill) {
  if (!_active) return;
  // Cleared before OnKill runs, so a callback that kills this tween again finds nothing to do.
  _active = false;
  _playing = false;
  if (fireOnKill) Fire(_onKill);
}

void Tween::Step(double dt) {
  if (!_active || !_playing || _complete) return;
  if (!TargetAlive()) {
    if (!Settings().useSafeMode) {
      // Killing first means the throw happens once, since the next Step returns at the top.
      MarkKilled(false);
      throw std::logic_error("Tween: the target of a running tween was destroyed");
    }
    if (auto* manager = CurrentManager()) manager->Warn("Tween: the target was destroyed; its tween was killed");
    MarkKilled(false);
    return;
  }
  // Holds a reference, since a callback may drop the last other handle while members are still in
  // use.
  auto self = shared_from_this();
  bool ended = AdvanceTo(_spanTime + std::max(0.0, dt));
  if (ended && _autoKill) MarkKilled(true);
}

bool Tween::AdvanceTo(double spanTime) {
  _spanTime = std::max(0.0, spanTime);
  if (_spanTime < double(_delay)) return false;
  if (!_started) {
    _started = true;
    Startup();
    Fire(_onStart);
    if (!_active) return false;
  }
  // Keeps a sequence child that is held at its end, and advanced there on each step, from firing
  // OnComplete again.
  bool wasComplete = _complete;
  int loopsBefore = _completedLoops;
  ShowAt(_spanTime - double(_delay));
  Fire(_onUpdate);
  // Fires once per loop finished in this call: with 5 loops of 0.1 seconds, moving from 0.05 to
  // 0.35 fires three times. When a timeline runs backwards the count does not rise and none fire.
  for (int i = loopsBefore; i < _completedLoops && i < loopsBefore + kMaxStepCallbacksPerFrame && _active; ++i)
    Fire(_onStepComplete);
  if (_complete && !wasComplete && _active) {
    Fire(_onComplete);
    return true;
  }
  return false;
}

void Tween::ShowAt(double elapsed) {
  _elapsed = elapsed;
  int loopIndex;
  double frac;
  bool complete = false;
  int completedLoops;
  if (_duration <= 0.0f) {
    // A zero-length tween ends at once, even when asked to loop forever.
    loopIndex = _loops > 0 ? _loops - 1 : 0;
    frac = 1.0;
    complete = true;
    completedLoops = std::max(1, _loops);
  } else if (_loops > 0 && elapsed >= double(_duration) * _loops) {
    // A long frame can pass the end; the last loop at frac 1 shows the exact end and not a point
    // beyond it.
    loopIndex = _loops - 1;
    frac = 1.0;
    complete = true;
    completedLoops = _loops;
  } else {
    double loops = std::floor(elapsed / _duration);
    // The cap keeps the conversion within int, whose overflow would be undefined.
    loopIndex = loops > 2e9 ? 2000000000 : int(loops);
    frac = (elapsed - double(loopIndex) * _duration) / _duration;
    completedLoops = loopIndex;
  }
  // Comes before Apply, so that a sequence has rewound its children before the new loop's position
  // is shown.
  if (loopIndex != _lastLoopIndex) {
    OnLoopChanged(loopIndex);
    _lastLoopIndex = loopIndex;
  }
  // Odd loop indexes of a Yoyo run backwards: duration 2 and elapsed 2.5 give loop 1, frac 0.25
  // and t 0.75.
  bool backwards = _loopType == LoopType::Yoyo && (loopIndex % 2 == 1);
  float t = float(backwards ? 1.0 - frac : frac);
  float e = _customEase ? _customEase(t) : EvaluateEase(_ease, t, _easeParams);
  Apply(_loopType == LoopType::Incremental ? loopIndex : 0, e);
  _completedLoops = completedLoops;
  _complete = complete;
}

}  // namespace engine
