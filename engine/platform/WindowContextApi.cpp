#include "engine/platform/WindowContextApi.h"

#include <SDL2/SDL.h>

namespace engine::platform {

WindowContextApi ChooseWindowContextApi() {
  // The player's environment variable outranks a default-priority hint, so this only fills the gap.
  SDL_SetHintWithPriority(SDL_HINT_VIDEO_X11_FORCE_EGL, "1", SDL_HINT_DEFAULT);
  return SDL_GetHintBoolean(SDL_HINT_VIDEO_X11_FORCE_EGL, SDL_FALSE) ? WindowContextApi::Egl : WindowContextApi::Glx;
}

void FallBackToGlx() { SDL_SetHintWithPriority(SDL_HINT_VIDEO_X11_FORCE_EGL, "0", SDL_HINT_OVERRIDE); }

}  // namespace engine::platform
