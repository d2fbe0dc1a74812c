#pragma once
#include "engine/core/Behaviour.h"

namespace ru::tovrik::core::Utils {

// A one-shot effect: before its first frame it plays the audio source on its object (if any) and the
// particle system on its object, and destroys the object after the particle system's duration.
class EffectController final : public engine::Behaviour {
 public:
  template <class V>
  void Visit(V& v) {}
  void Start() override;
};

}  // namespace ru::tovrik::core::Utils
