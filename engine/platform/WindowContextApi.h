#pragma once

namespace engine::platform {

// The interface a game window's OpenGL context is made through on X11. EGL unless the player's
// SDL_VIDEO_X11_FORCE_EGL says otherwise: a GLX window costs a context that is made and thrown away
// (the video library makes one to read GLX's extensions) and the driver's matching of every GLX visual;
// an EGL window goes straight to the one context the game draws with. Elsewhere (Wayland, offscreen)
// the video library always uses EGL.
enum class WindowContextApi { Egl, Glx };

// Sets the interface for the windows made from now on and says which (GLX after FallBackToGlx).
WindowContextApi ChooseWindowContextApi();

// After a window or context could not be made through EGL: later windows use GLX.
void FallBackToGlx();

}  // namespace engine::platform
