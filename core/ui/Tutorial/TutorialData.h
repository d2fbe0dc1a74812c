#pragma once
#include "engine/core/Event.h"

namespace ru::tovrik::core::UI {

// Whether the tutorial is complete (a stored record; this game stores none).
class TutorialData {
 public:
  engine::Event<> DataChangedEvent;

  bool IsComplete() const { return _isComplete; }
  // Stores the value and raises DataChangedEvent every time, also for an equal value.
  void SetIsComplete(bool value) {
    _isComplete = value;
    DataChangedEvent.Raise();
  }

  template <class V>
  void Visit(V& v) {
    v("DataChangedEvent", DataChangedEvent);
    v("_isComplete", _isComplete);
  }

 private:
  bool _isComplete = false;
};

}  // namespace ru::tovrik::core::UI
