#pragma once
#include "engine/core/Behaviour.h"

namespace audio {

// The ears of the scene, on the main camera: sounds placed in the world (spatial blend above 0) are
// panned and faded as seen from this object. With several enabled, the last enabled one hears; with none,
// the main camera does.
class AudioListener final : public engine::Behaviour {
 public:
  template <class V>
  void Visit(V& v) {}
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace audio
