#pragma once
#include <functional>
#include <vector>

#include "engine/tween/Tween.h"

namespace engine {

// A tween made of tweens placed on one timeline. Tweens added to a sequence stop advancing on their own
// and are driven by it; their delays count as offsets on the timeline. Fill a sequence right after making it
// (Tween::NewSequence()). Endless children are played once. Incremental loops of a whole sequence play
// like Restart loops.
class Sequence final : public Tween {
 public:
  // Adds at the end of the timeline.
  SequenceHandle Append(const TweenHandle& tween);
  // Adds at the start of the last appended (or joined, inserted) tween, playing alongside it.
  SequenceHandle Join(const TweenHandle& tween);
  // Adds at `atSeconds` on the timeline (the timeline grows to hold it).
  SequenceHandle Insert(float atSeconds, const TweenHandle& tween);
  SequenceHandle AppendInterval(float seconds);
  SequenceHandle AppendCallback(std::function<void()> callback);
  SequenceHandle InsertCallback(float atSeconds, std::function<void()> callback);

 private:
  friend class Tween;
  Sequence();
  struct Entry {
    TweenHandle tween;
    double start;
    double span;  // delay + all loops
  };
  bool Accept(const TweenHandle& tween);
  void Place(const TweenHandle& tween, double start);
  void Startup() override {}
  void Apply(int loopOffset, float e) override;
  void OnLoopChanged(int loopIndex) override;

  std::vector<Entry> _entries;
  double _lastStart = 0.0;
};

}  // namespace engine
