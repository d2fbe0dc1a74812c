/*
 * Opens a library at run time and looks up its functions, keeping the first failure as the error
 * text.
 */
#include "engine/platform/SharedLibrary.h"

#include <dlfcn.h>

namespace engine::platform {

SharedLibrary::SharedLibrary(const char* soname) : _soname(soname) {
  _handle = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (!_handle) {
    const char* why = ::dlerror();
    _error = why ? why : _soname + ": cannot be opened";
  }
}

void* SharedLibrary::Find(const char* name) {
  if (!_handle) return nullptr;
  ::dlerror();
  void* symbol = ::dlsym(_handle, name);
  // An earlier error stays: if two names are missing, the first one looked up is reported.
  if (!symbol && _error.empty()) _error = _soname + " has no " + name;
  return symbol;
}

}  // namespace engine::platform
