#pragma once
#include <thread>

namespace engine::platform {

// Opens SDL, the OpenGL libraries and the GL driver on a background thread while the game boots, so that
// opening the window finds them loaded: a software driver's libraries
// (its LLVM above all) take tens of milliseconds to map and relocate, time a player would otherwise wait
// through before the first frame. SDL later opens the same files and only counts a reference. Libraries
// that are missing are skipped (the window reports its own error). Only on desktop Linux; elsewhere it
// does nothing.
//
// Construct it before the engine boots and keep it until the window is open; SDL and window calls stay
// on the main thread (this only loads libraries).
class GLDriverPreload {
 public:
  GLDriverPreload();
  ~GLDriverPreload();  // waits for the loading to end
  GLDriverPreload(const GLDriverPreload&) = delete;
  GLDriverPreload& operator=(const GLDriverPreload&) = delete;

 private:
  std::thread _thread;
};

}  // namespace engine::platform
