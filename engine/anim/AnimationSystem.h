#pragma once
#include <vector>

#include "engine/core/Engine.h"

namespace engine {

class Animation;

// Advances every enabled Animation once per frame in the engine's animation phase.
class AnimationSystem final : public EngineService {
 public:
  explicit AnimationSystem(Engine& engine);
  ~AnimationSystem() override;
  void Add(Animation* animation);
  void Remove(Animation* animation);

 private:
  void Tick();
  Engine& _engine;
  int _phaseId = 0;
  std::vector<Animation*> _animations;
};

}  // namespace engine
