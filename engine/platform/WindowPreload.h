#pragma once
#include <string>
#include <thread>

namespace engine::platform {

// Where the display library may keep the parsed compose table for this process: "" when the player has
// such a folder (XCOMPOSECACHE set, or ~/.compose-cache) or cacheFolder is empty, else cacheFolder/x11-compose.
std::string ComposeCacheFolder(const std::string& cacheFolder);

// Gets a game window's dependencies ready while the game boots. On the calling (main) thread it starts
// SDL's video subsystem: that opens SDL and connects to the display, and it needs the dynamic loader,
// which a background load would hold for tens of milliseconds. Then, on a background thread, it opens the
// OpenGL libraries and the GL driver: a software driver's libraries (its LLVM above all) take tens of
// milliseconds to map and relocate, time a player would otherwise wait through before the first frame.
// Making the window later opens the same files and only counts references. What is missing is skipped
// (the window reports its own error). The loading is only on desktop Linux; elsewhere only the video
// subsystem starts.
//
// On X11 the display library parses the locale's compose table (thousands of lines, ~10 ms) each time SDL
// opens the input method, unless it has a folder to keep the parsed table in: without one of the player's
// (XCOMPOSECACHE, ~/.compose-cache) it is given `cacheFolder`/x11-compose. An empty cacheFolder gives none.
//
// Construct it on the main thread before the engine boots (and before any other thread starts: it may set
// an environment variable) and keep it until the window is closed; SDL and window calls stay on the main
// thread (the background thread only loads libraries).
class WindowPreload {
 public:
  explicit WindowPreload(const std::string& cacheFolder = "");
  ~WindowPreload();  // waits for the loading to end and releases the video subsystem
  WindowPreload(const WindowPreload&) = delete;
  WindowPreload& operator=(const WindowPreload&) = delete;

 private:
  bool _video = false;
  std::thread _thread;
};

}  // namespace engine::platform
