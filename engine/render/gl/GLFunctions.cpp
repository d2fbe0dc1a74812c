#include "engine/render/gl/GLFunctions.h"

#include <SDL2/SDL.h>

namespace engine::gl {

#define TOVRIK_GL_DEFINE(type, name) thread_local type name = nullptr;
TOVRIK_GL_FUNCTIONS(TOVRIK_GL_DEFINE)
TOVRIK_GL_SEPARATE_STAGE_FUNCTIONS(TOVRIK_GL_DEFINE)
TOVRIK_GL_PROGRAM_BINARY_FUNCTIONS(TOVRIK_GL_DEFINE)
#undef TOVRIK_GL_DEFINE

bool Load(const char** missing) { return LoadWith(SDL_GL_GetProcAddress, missing); }

bool LoadWith(void* (*getProcAddress)(const char*), const char** missing) {
  // The optional sets start empty for every context: a pointer kept from an earlier context (another
  // window, made with other options) must not pass for this one's.
#define TOVRIK_GL_CLEAR(type, name) name = nullptr;
  TOVRIK_GL_SEPARATE_STAGE_FUNCTIONS(TOVRIK_GL_CLEAR)
  TOVRIK_GL_PROGRAM_BINARY_FUNCTIONS(TOVRIK_GL_CLEAR)
#undef TOVRIK_GL_CLEAR
#define TOVRIK_GL_LOAD(type, name)                                              \
  name = reinterpret_cast<type>(getProcAddress("gl" #name));                    \
  if (!name) {                                                                  \
    if (missing) *missing = "gl" #name;                                         \
    return false;                                                               \
  }
  TOVRIK_GL_FUNCTIONS(TOVRIK_GL_LOAD)
#undef TOVRIK_GL_LOAD
  return true;
}

bool LoadSeparateStages(void* (*getProcAddress)(const char*)) {
  if (!getProcAddress) getProcAddress = SDL_GL_GetProcAddress;
  // Entry points resolve whether or not the context supports them: ask the context for its version.
  GLint major = 0, minor = 0;
  GetIntegerv(GL_MAJOR_VERSION, &major);
  GetIntegerv(GL_MINOR_VERSION, &minor);
  if (major * 10 + minor < 41) return false;
  bool all = true;
#define TOVRIK_GL_LOAD_OPTIONAL(type, name) \
  name = reinterpret_cast<type>(getProcAddress("gl" #name)); \
  all = all && name;
  TOVRIK_GL_SEPARATE_STAGE_FUNCTIONS(TOVRIK_GL_LOAD_OPTIONAL)
#undef TOVRIK_GL_LOAD_OPTIONAL
  if (!all) {
#define TOVRIK_GL_CLEAR(type, name) name = nullptr;
    TOVRIK_GL_SEPARATE_STAGE_FUNCTIONS(TOVRIK_GL_CLEAR)
#undef TOVRIK_GL_CLEAR
  }
  return all;
}

bool LoadProgramBinaries(void* (*getProcAddress)(const char*)) {
  if (!getProcAddress) getProcAddress = SDL_GL_GetProcAddress;
  GetProgramBinary = nullptr;
  ProgramBinary = nullptr;
  GLint formats = 0;
  GetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
  GetError();  // a 3.3 context without the extension does not know the query
  if (formats <= 0) return false;
  GetProgramBinary = reinterpret_cast<PFNGLGETPROGRAMBINARYPROC>(getProcAddress("glGetProgramBinary"));
  ProgramBinary = reinterpret_cast<PFNGLPROGRAMBINARYPROC>(getProcAddress("glProgramBinary"));
  // Also a separate-stage function: there when those were loaded.
  if (!ProgramParameteri)
    ProgramParameteri = reinterpret_cast<PFNGLPROGRAMPARAMETERIPROC>(getProcAddress("glProgramParameteri"));
  if (GetProgramBinary && ProgramBinary && ProgramParameteri) return true;
  GetProgramBinary = nullptr;
  ProgramBinary = nullptr;
  return false;
}

}  // namespace engine::gl
