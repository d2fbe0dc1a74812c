/*
 * Plays several tweens on one shared timeline. Accept vets a tween and takes over its loop and
 * auto-kill flags, and Place records its start and span and stretches _duration. Apply then turns
 * the sequence's own eased position into a time on that timeline and advances the children to
 * match. The stepping inherited from Tween drives it: ShowAt calls OnLoopChanged first, then
 * Apply. Filling has to end before the sequence starts.
 */
#include "engine/tween/Sequence.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/tween/TweenManager.h"

namespace engine {

namespace {
class CallbackTween final : public Tween {
 public:
  CallbackTween() : Tween(0.0f) {}

 protected:
  void Startup() override {}
  void Apply(int, float) override {}
};
}  // namespace

Sequence::Sequence() : Tween(0.0f) {}

bool Sequence::Accept(const TweenHandle& tween) {
  if (!tween || !tween->_active || tween->_inSequence || tween->_started || tween.get() == this) {
    Log::Error("Sequence: only a new, running tween that is in no other sequence can be added");
    return false;
  }
  if (_started) {
    Log::Error("Sequence: tweens can only be added before the sequence starts");
    return false;
  }
  if (tween->_loops < 0) {
    Log::Warning("Sequence: an endless tween inside a sequence plays once");
    tween->_loops = 1;
  }
  tween->_inSequence = true;
  tween->_autoKill = false;  // the sequence decides when its children end
  return true;
}

void Sequence::Place(const TweenHandle& tween, double start) {
  // Accept has already turned endless loops into 1, so the product is never negative. With delay
  // 0.5, duration 1 and 2 loops the span is 2.5; placed at 3 it stretches the timeline to at least
  // 5.5.
  double span = double(tween->_delay) + double(tween->_duration) * tween->_loops;
  _entries.push_back({tween, start, span});
  _lastStart = start;
  _duration = float(std::max(double(_duration), start + span));
}

SequenceHandle Sequence::Append(const TweenHandle& tween) {
  if (Accept(tween)) Place(tween, _duration);
  return std::static_pointer_cast<Sequence>(shared_from_this());
}

SequenceHandle Sequence::Join(const TweenHandle& tween) {
  if (Accept(tween)) Place(tween, _lastStart);
  return std::static_pointer_cast<Sequence>(shared_from_this());
}

SequenceHandle Sequence::Insert(float atSeconds, const TweenHandle& tween) {
  if (Accept(tween)) Place(tween, std::max(0.0f, atSeconds));
  return std::static_pointer_cast<Sequence>(shared_from_this());
}

SequenceHandle Sequence::AppendInterval(float seconds) {
  if (!_started && seconds > 0.0f) {
    // The pause counts as the last placed item: after 2 seconds of tweens and a 1 second interval,
    // Join starts at 2 and Append at 3.
    _lastStart = _duration;
    _duration += seconds;
  }
  return std::static_pointer_cast<Sequence>(shared_from_this());
}

SequenceHandle Sequence::AppendCallback(std::function<void()> callback) {
  return InsertCallback(_duration, std::move(callback));
}

SequenceHandle Sequence::InsertCallback(float atSeconds, std::function<void()> callback) {
  auto call = std::make_shared<CallbackTween>();
  call->OnComplete(std::move(callback));
  if (Accept(call)) {
    // Bypasses Place, so _lastStart stays put and a later Join still lines up with the last tween
    // or interval, not with the callback.
    _entries.push_back({call, double(std::max(0.0f, atSeconds)), 0.0});
    _duration = std::max(_duration, std::max(0.0f, atSeconds));
  }
  return std::static_pointer_cast<Sequence>(shared_from_this());
}

void Sequence::Apply(int, float e) {
  // Clamping keeps curves that overshoot, such as Back, from running the timeline past its ends.
  double time = double(std::clamp(e, 0.0f, 1.0f)) * _duration;
  for (auto& entry : _entries) {
    Tween& child = *entry.tween;
    if (!child._active) continue;
    if (!child.TargetAlive()) {
      child.MarkKilled(false);
      continue;
    }
    if (time >= entry.start) {
      child.AdvanceTo(std::min(time - entry.start, entry.span));
    } else if (child._started) {
      // The timeline went back before this child (yoyo, rewind): show its start again.
      child.AdvanceTo(double(child._delay));
      child._complete = false;
      child._completedLoops = 0;
    }
  }
}

void Sequence::OnLoopChanged(int) {
  if (_loopType == LoopType::Yoyo) return;  // the timeline simply runs back
  // A new Restart loop: children go back to their start, last first, so earlier children win.
  for (auto it = _entries.rbegin(); it != _entries.rend(); ++it) {
    Tween& child = *it->tween;
    if (!child._active || !child._started || !child.TargetAlive()) continue;
    child.Rewind();
    // Rewind pauses the child, so the flag is set again.
    child._playing = true;
  }
}

}  // namespace engine
