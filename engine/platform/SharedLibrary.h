#pragma once
#include <string>

namespace engine::platform {

// A system library opened by name when it is first needed (dlopen) instead of linked: libraries that only
// some commands use (sound, web requests, charts) and the dozens of libraries they pull in cost every
// process start-up, headless runs included. The library stays loaded until the process ends (its threads
// and atexit handlers may outlive any one user).
class SharedLibrary {
 public:
  // Opens `soname` ("libcurl.so.4"); loaded() says whether it worked, error() why not.
  explicit SharedLibrary(const char* soname);
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;

  bool loaded() const { return _handle != nullptr; }
  const std::string& error() const { return _error; }

  // Sets `fn` to the library's function `name`. False (and error() names the function) when the library
  // is not loaded or lacks it; every later Bind still runs, so one check after the last one is enough.
  template <class F>
  bool Bind(F*& fn, const char* name) {
    fn = reinterpret_cast<F*>(Find(name));
    return fn != nullptr;
  }

 private:
  void* Find(const char* name);

  void* _handle = nullptr;
  std::string _soname;
  std::string _error;
};

}  // namespace engine::platform
