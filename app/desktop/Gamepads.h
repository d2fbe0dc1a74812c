#pragma once
#include <vector>

#include <SDL2/SDL.h>

#include "engine/input/Input.h"

namespace app::desktop {

// Game controllers on the desktop: opens each one as it is plugged in and feeds the left stick to the
// "Horizontal" and "Vertical" axes and the d-pad as the arrow keys, so the figures that read the move axes
// can be walked without a keyboard.
class Gamepads {
 public:
  Gamepads();
  ~Gamepads();
  Gamepads(const Gamepads&) = delete;
  Gamepads& operator=(const Gamepads&) = delete;

  void Handle(const SDL_Event& event, engine::Input& input);

 private:
  bool _started = false;
  std::vector<SDL_GameController*> _open;
};

}  // namespace app::desktop
