#include "packages/haptics/GamepadHaptics.h"
#include "packages/haptics/HapticsService.h"

namespace haptics {

namespace {
std::shared_ptr<IHapticsService>& Installed() {
  static std::shared_ptr<IHapticsService> service;
  return service;
}
}  // namespace

std::shared_ptr<IHapticsService> Haptics::Service() {
  auto& service = Installed();
  if (!service) service = std::make_shared<GamepadHaptics>();
  return service;
}

void Haptics::SetService(std::shared_ptr<IHapticsService> service) { Installed() = std::move(service); }

}  // namespace haptics
