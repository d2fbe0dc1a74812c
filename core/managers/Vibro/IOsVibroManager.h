#pragma once
#include <memory>

#include "core/managers/Vibro/BaseVibroManager.h"

namespace haptics {
class IHapticsService;
}

namespace ru::tovrik::core::Managers::Vibro {

// The back-end over the haptics plug-in: maps each kind to notification, impact or selection feedback,
// only when the plug-in reports haptic support. On the desktop the plug-in's contract is served by the
// gamepad rumble of the haptics package.
class IOsVibroManager : public BaseVibroManager {
 public:
  // Takes the process's haptics service.
  void Init() override;
  void Vibrate(VibroType type) override;

 private:
  std::shared_ptr<haptics::IHapticsService> _haptics;
};

}  // namespace ru::tovrik::core::Managers::Vibro
