#include "engine/render/gl/GLFunctions.h"

#include <SDL2/SDL.h>

namespace engine::gl {

#define TOVRIK_GL_DEFINE(type, name) type name = nullptr;
TOVRIK_GL_FUNCTIONS(TOVRIK_GL_DEFINE)
#undef TOVRIK_GL_DEFINE

bool Load(const char** missing) {
#define TOVRIK_GL_LOAD(type, name)                                              \
  name = reinterpret_cast<type>(SDL_GL_GetProcAddress("gl" #name));             \
  if (!name) {                                                                  \
    if (missing) *missing = "gl" #name;                                         \
    return false;                                                               \
  }
  TOVRIK_GL_FUNCTIONS(TOVRIK_GL_LOAD)
#undef TOVRIK_GL_LOAD
  return true;
}

}  // namespace engine::gl
