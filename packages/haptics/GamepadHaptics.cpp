/*
 * Turns feedback kinds into timed pulses on a game controller's two motors through SDL. Each kind
 * ends in Rumble, which first has EnsureController start SDL's controller subsystem if needed and
 * find a controller that can rumble. The controller is thus opened on first use, kept between
 * calls and replaced once it is unplugged. Its handle lives no longer than the subsystem, so
 * SDL_WasInit is consulted before the handle is used or closed.
 */
#include "packages/haptics/GamepadHaptics.h"

#include <SDL.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace haptics {

namespace {
// Motor strengths and lengths chosen to feel like the phone feedback they stand for: notifications are
// longer than impacts, errors strongest, selection a barely noticeable tick.
struct Pulse {
  // Motor strengths run up to 0xFFFF; a zero, as in kLight, leaves the low-frequency motor still.
  uint16_t low;
  uint16_t high;
  uint32_t ms;
};
constexpr Pulse kSuccess{0x4000, 0x8000, 120};
constexpr Pulse kWarning{0x8000, 0x8000, 180};
constexpr Pulse kError{0xC000, 0xFFFF, 260};
constexpr Pulse kLight{0x0000, 0x6000, 40};
constexpr Pulse kMedium{0x6000, 0xA000, 60};
constexpr Pulse kHeavy{0xFFFF, 0xFFFF, 90};
constexpr Pulse kSelection{0x0000, 0x3000, 20};

bool Headless() {
  auto* engine = engine::Engine::TryCurrent();
  // No engine counts as headless, so a call made before one starts or after it ends opens no
  // device.
  return !engine || engine->headless();
}
}  // namespace

GamepadHaptics::~GamepadHaptics() {
  CloseController();
  // SDL counts subsystem starts, so this gives back only a start made here, and only after the
  // controller has been closed.
  if (_subsystemStarted && SDL_WasInit(SDL_INIT_GAMECONTROLLER)) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

bool GamepadHaptics::IsSupported() { return EnsureController(); }

void GamepadHaptics::Notification(NotificationFeedback kind) {
  switch (kind) {
    case NotificationFeedback::Success: Rumble(kSuccess.low, kSuccess.high, kSuccess.ms); break;
    case NotificationFeedback::Warning: Rumble(kWarning.low, kWarning.high, kWarning.ms); break;
    case NotificationFeedback::Error: Rumble(kError.low, kError.high, kError.ms); break;
  }
}

void GamepadHaptics::Impact(ImpactFeedback weight) {
  switch (weight) {
    case ImpactFeedback::Light: Rumble(kLight.low, kLight.high, kLight.ms); break;
    case ImpactFeedback::Medium: Rumble(kMedium.low, kMedium.high, kMedium.ms); break;
    case ImpactFeedback::Heavy: Rumble(kHeavy.low, kHeavy.high, kHeavy.ms); break;
  }
}

void GamepadHaptics::SelectionChanged() { Rumble(kSelection.low, kSelection.high, kSelection.ms); }

bool GamepadHaptics::Rumble(uint16_t lowFrequency, uint16_t highFrequency, uint32_t milliseconds) {
  if (!EnsureController()) return false;
  // SDL returns 0 on success. A new pulse replaces one still running; they do not queue.
  return SDL_GameControllerRumble(_controller, lowFrequency, highFrequency, milliseconds) == 0;
}

bool GamepadHaptics::EnsureController() {
  // Headless runs (tests, simulations) never touch devices.
  if (Headless() || _subsystemFailed) return false;
  if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER)) {
    // SDL was shut down since the last call (an engine went away): the old handle is gone with it.
    _controller = nullptr;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
      // Remembered for the life of this object: the start is not tried again and the warning
      // appears once.
      _subsystemFailed = true;
      engine::Log::Warning(std::string("GamepadHaptics: no controller support: ") + SDL_GetError());
      return false;
    }
    _subsystemStarted = true;
  }
  // Closing an unplugged controller clears the handle, so the scan below looks for another in the
  // same call.
  if (_controller && !SDL_GameControllerGetAttached(_controller)) CloseController();
  if (_controller) return true;
  // The indices cover all joysticks, including those SDL has no controller mapping for, hence the
  // test on each.
  for (int i = 0, n = SDL_NumJoysticks(); i < n; ++i) {
    if (!SDL_IsGameController(i)) continue;
    SDL_GameController* controller = SDL_GameControllerOpen(i);
    if (!controller) continue;
    if (SDL_GameControllerHasRumble(controller)) {
      _controller = controller;
      return true;
    }
    // Gives back a controller without rumble, so that the scan leaves open only the one it keeps.
    SDL_GameControllerClose(controller);
  }
  return false;
}

void GamepadHaptics::CloseController() {
  // Once SDL has shut the subsystem down the handle is dead and may only be forgotten, not closed.
  if (_controller && SDL_WasInit(SDL_INIT_GAMECONTROLLER)) SDL_GameControllerClose(_controller);
  _controller = nullptr;
}

}  // namespace haptics
