/*
 * Feeds game controllers into the engine's input: the left stick sets the two movement axes, and
 * the d-pad queues the same arrow keys as a keyboard. A pad is opened when SDL announces it, which
 * SDL needs before it reports that pad's sticks and buttons, and closed on removal or destruction.
 * The pads share one pair of axes, so the latest movement counts.
 */
#include "app/desktop/Gamepads.h"

#include <string>

#include "engine/core/Log.h"

namespace app::desktop {

Gamepads::Gamepads() {
  // Remembered because SDL counts subsystem starts: only a successful one may be matched by a
  // quit. After a failure the object stays usable without pads.
  _started = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
  if (!_started) engine::Log::Warning(std::string("Desktop: no gamepad support: ") + SDL_GetError());
}

Gamepads::~Gamepads() {
  // Pads must be closed while their subsystem is still running.
  for (SDL_GameController* pad : _open) SDL_GameControllerClose(pad);
  if (_started) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void Gamepads::Handle(const SDL_Event& event, engine::Input& input) {
  switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED:
      // Here "which" is a device index, as opening requires; in the removal event it is an
      // instance id, hence the different lookup there.
      if (SDL_GameController* pad = SDL_GameControllerOpen(event.cdevice.which)) {
        _open.push_back(pad);
        const char* name = SDL_GameControllerName(pad);
        engine::Log::Info(std::string("Desktop: gamepad ") + (name ? name : "?") + " connected");
      }
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      for (auto it = _open.begin(); it != _open.end(); ++it) {
        if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(*it)) != event.cdevice.which) continue;
        SDL_GameControllerClose(*it);
        // Erasing invalidates the iterator, so the loop has to end in this pass.
        _open.erase(it);
        input.SetAxis("Horizontal", 0.0f);  // a stick pulled out mid-tilt must not keep walking
        input.SetAxis("Vertical", 0.0f);
        break;
      }
      break;
    case SDL_CONTROLLERAXISMOTION:
      // The stick's y grows downwards; the axis is positive up.
      if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX)
        input.SetAxis("Horizontal", engine::Input::StickAxisValue(event.caxis.value));
      else if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)
        input.SetAxis("Vertical", -engine::Input::StickAxisValue(event.caxis.value));
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      bool down = event.type == SDL_CONTROLLERBUTTONDOWN;
      switch (event.cbutton.button) {
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: input.QueueKey(engine::KeyCode::LeftArrow, down); break;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: input.QueueKey(engine::KeyCode::RightArrow, down); break;
        case SDL_CONTROLLER_BUTTON_DPAD_UP: input.QueueKey(engine::KeyCode::UpArrow, down); break;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: input.QueueKey(engine::KeyCode::DownArrow, down); break;
        default: break;
      }
      break;
    }
    default:
      break;
  }
}

}  // namespace app::desktop
