#include "engine/platform/WindowPreload.h"

#include <SDL2/SDL.h>

#include <cstdlib>
#include <filesystem>

#if defined(__linux__) && !defined(__ANDROID__)
#include <dlfcn.h>
#include <link.h>

#include <string>
#endif

namespace engine::platform {

#if defined(__linux__) && !defined(__ANDROID__)
namespace {

// The folder a loaded library came from ("" when unknown).
std::string FolderOf(void* handle) {
  link_map* map = nullptr;
  if (!handle || dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_name) return "";
  std::string path = map->l_name;
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash);
}

// What making a GL window opens, in its order: the GL dispatch library, its vendor library, the driver.
// Handles are kept (never closed): the libraries stay loaded for the window's life anyway.
void LoadDriver() {
  const char* glLibrary = std::getenv("SDL_VIDEO_GL_DRIVER");
  void* gl = ::dlopen(glLibrary && *glLibrary ? glLibrary : "libGL.so.1", RTLD_NOW | RTLD_LOCAL);
  if (!gl) return;
  ::dlopen("libGLX_mesa.so.0", RTLD_NOW | RTLD_LOCAL);
  // The DRI driver: one file serves every device where the drivers are links to one library (a
  // hardware driver then maps the same file, and the loader matches it by its identity, not its name).
  const char* driverPath = std::getenv("LIBGL_DRIVERS_PATH");
  std::string folder = driverPath && *driverPath ? std::string(driverPath).substr(0, std::string(driverPath).find(':'))
                                                 : FolderOf(gl) + "/dri";
  const char* name = std::getenv("MESA_LOADER_DRIVER_OVERRIDE");
  std::string driver = folder + "/" + (name && *name ? name : "swrast") + "_dri.so";
  ::dlopen(driver.c_str(), RTLD_NOW | RTLD_LOCAL);
}

// Gives the display library a folder for the parsed compose table (it reads and writes one only when the
// folder exists and belongs to the user, and checks that the table's file is the one it parsed).
void OfferComposeCache(const std::string& cacheFolder) {
  std::string folder = ComposeCacheFolder(cacheFolder);
  if (folder.empty()) return;
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (!ec) ::setenv("XCOMPOSECACHE", folder.c_str(), 0);
}

}  // namespace

#endif

std::string ComposeCacheFolder(const std::string& cacheFolder) {
  const char* own = std::getenv("XCOMPOSECACHE");
  if (cacheFolder.empty() || own) return "";  // set, even empty: the player chose
  const char* home = std::getenv("HOME");
  std::error_code ec;
  if (home && *home && std::filesystem::is_directory(std::filesystem::path(home) / ".compose-cache", ec)) return "";
  return cacheFolder + "/x11-compose";
}

WindowPreload::WindowPreload(const std::string& cacheFolder) {
#if defined(__linux__) && !defined(__ANDROID__)
  OfferComposeCache(cacheFolder);
#else
  (void)cacheFolder;
#endif
  _video = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;  // a failure is reported when the window is made
#if defined(__linux__) && !defined(__ANDROID__)
  _thread = std::thread(LoadDriver);
#endif
}

WindowPreload::~WindowPreload() {
  if (_thread.joinable()) _thread.join();
  if (_video) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace engine::platform
