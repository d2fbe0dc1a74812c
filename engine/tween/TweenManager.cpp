/*
 * Steps the tweens once per frame from a phase callback registered in the constructor. Add puts a
 * tween straight into the main list, or into a waiting list while Update walks the main one. When
 * the walk ends, by return or by exception, inactive tweens and those taken into a sequence are
 * dropped and the waiting ones join.
 */
#include "engine/tween/TweenManager.h"

#include <algorithm>
#include <stdexcept>

#include "engine/core/Log.h"

namespace engine {

TweenManager::TweenManager(Engine& engine) : _engine(engine) {
  _phaseId = engine.AddPhaseCallback(FramePhase::AfterUpdate, 0, [this] { Update(); });
}

// The engine removes its phase callbacks itself when it goes away; services die after every node.
TweenManager::~TweenManager() = default;

void TweenManager::Add(const TweenHandle& tween) {
  tween->_createdFrame = _engine.frameCount();
  if (_updating)
    _added.push_back(tween);
  else
    _tweens.push_back(tween);
}

void TweenManager::Update() {
  const float scaled = _engine.time().deltaTime;
  const float unscaled = _engine.time().unscaledDeltaTime;
  const uint64_t frame = _engine.frameCount();
  _updating = true;
  // The clean-up sits in a destructor so that it also runs when an exception is rethrown below;
  // otherwise _updating would stay true after the throw.
  struct Finish {
    TweenManager& m;
    ~Finish() {
      m._updating = false;
      std::erase_if(m._tweens, [](const TweenHandle& t) { return !t->_active || t->_inSequence; });
      for (auto& t : m._added)
        if (t->_active && !t->_inSequence) m._tweens.push_back(t);
      m._added.clear();
    }
  } finish{*this};
  // Tweens made during this pass wait in _added; the list itself does not change while it is walked.
  for (size_t i = 0; i < _tweens.size(); ++i) {
    TweenHandle tween = _tweens[i];
    // A step earlier in this pass may have ended this tween or put it in a sequence, so the flags
    // are checked here and not only at clean-up.
    if (!tween->_active || tween->_inSequence || tween->_createdFrame == frame) continue;
    try {
      tween->Step(tween->_independentUpdate ? unscaled : scaled);
    } catch (const std::exception& e) {
      tween->MarkKilled(false);
      // Rethrowing ends the pass, so the tweens after this one get no step this frame.
      if (!settings.useSafeMode) throw;
      Warn(std::string("Tween: a tween failed and was killed: ") + e.what());
    } catch (...) {
      tween->MarkKilled(false);
      if (!settings.useSafeMode) throw;
      Warn("Tween: a tween failed and was killed");
    }
  }
}

std::vector<TweenHandle> TweenManager::Active() const {
  std::vector<TweenHandle> out;
  // _added comes second because its tweens are newer, which keeps creation order.
  for (auto* list : {&_tweens, &_added})
    for (auto& t : *list)
      if (t->_active && !t->_inSequence) out.push_back(t);
  return out;
}

void TweenManager::Warn(const std::string& message) const {
  if (settings.logBehaviour != LogBehaviour::ErrorsOnly) Log::Warning(message);
}

void TweenManager::Error(const std::string& message) const { Log::Error(message); }

}  // namespace engine
