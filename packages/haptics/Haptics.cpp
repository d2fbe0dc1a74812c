#include "engine/core/EngineLocal.h"
#include "packages/haptics/GamepadHaptics.h"
#include "packages/haptics/HapticsService.h"

namespace haptics {

namespace {
struct Slot {
  std::shared_ptr<IHapticsService> service;
};
// Owned by the engine, so a test's service ends with its engine.
std::shared_ptr<IHapticsService>& Installed() {
  static engine::EngineLocal<Slot> slot;
  return slot.Get().service;
}
}  // namespace

std::shared_ptr<IHapticsService> Haptics::Service() {
  auto& service = Installed();
  if (!service) service = std::make_shared<GamepadHaptics>();
  return service;
}

void Haptics::SetService(std::shared_ptr<IHapticsService> service) { Installed() = std::move(service); }

}  // namespace haptics
