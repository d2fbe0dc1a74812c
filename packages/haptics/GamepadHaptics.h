#pragma once
#include <cstdint>

#include "packages/haptics/HapticsService.h"

struct _SDL_GameController;

namespace haptics {

// Desktop haptics: rumbles the first connected game controller that has rumble motors (SDL). Reports no
// support, and does nothing, when the engine runs headless, when SDL's controller subsystem cannot start,
// or when no such controller is connected. A controller plugged in later is picked up on the next call.
class GamepadHaptics final : public IHapticsService {
 public:
  GamepadHaptics() = default;
  ~GamepadHaptics() override;

  bool IsSupported() override;
  void Notification(NotificationFeedback kind) override;
  void Impact(ImpactFeedback weight) override;
  void SelectionChanged() override;

  // One rumble pulse of the two motors (0..65535) for a duration; false when nothing rumbled.
  bool Rumble(uint16_t lowFrequency, uint16_t highFrequency, uint32_t milliseconds);

 private:
  bool EnsureController();
  void CloseController();

  _SDL_GameController* _controller = nullptr;
  bool _subsystemStarted = false;
  bool _subsystemFailed = false;
};

}  // namespace haptics
