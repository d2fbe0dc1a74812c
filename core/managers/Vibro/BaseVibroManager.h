/*
 * Gives platform back-ends empty defaults for the interface, so that a subclass overrides just the
 * calls it can serve.
 */
#pragma once
#include "core/managers/Vibro/IBaseVibroManager.h"
#include "engine/core/Behaviour.h"

namespace ru::tovrik::core::Managers::Vibro {

// The do-nothing back-end.
class BaseVibroManager : public engine::Behaviour, public IBaseVibroManager {
 public:
  void Init() override {}
  void StopAll() override {}
  void Vibrate(VibroType type) override {}
};

}  // namespace ru::tovrik::core::Managers::Vibro
