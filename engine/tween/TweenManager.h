#pragma once
#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/tween/Tween.h"

namespace engine {

// The engine service that advances every running tween once per frame, in the AfterUpdate phase: scaled
// tweens by the frame's game time, independent ones by its real time. Reached through
// Engine::Service<TweenManager>() (Tween's factories do that).
class TweenManager final : public EngineService {
 public:
  explicit TweenManager(Engine& engine);
  ~TweenManager() override;

  TweenSettings settings;

  // Takes a new tween; it advances from the next frame on.
  void Add(const TweenHandle& tween);
  // Advances all tweens (the AfterUpdate hook).
  void Update();
  // Running (not killed) top-level tweens, in creation order.
  std::vector<TweenHandle> Active() const;
  // Log through the engine's log, filtered by settings.logBehaviour.
  void Warn(const std::string& message) const;
  void Error(const std::string& message) const;

 private:
  Engine& _engine;
  int _phaseId = 0;
  std::vector<TweenHandle> _tweens;
  std::vector<TweenHandle> _added;  // made while Update runs
  bool _updating = false;
};

}  // namespace engine
