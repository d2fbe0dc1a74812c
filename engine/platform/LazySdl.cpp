// SDL2 and the display, sound and input libraries it pulls in (about fifty) are opened at the first SDL
// call instead of at every start: headless runs (simulations, level checks, tests) never make one, and
// loading them was a large part of their start-up.
//
// Programs do not link SDL2. Each SDL function they call is defined here as a jump through its slot; every
// slot starts at a resolver that opens the library once, fills all the slots and goes on to the real
// function with the caller's arguments untouched. A call to an SDL function missing from the list below
// fails to link: add its name.
//
// The jumps are written for x86-64 Linux; other targets (Android, arm64) link SDL2 as usual and compile
// nothing here (cmake/Dependencies.cmake makes the same choice).
#if defined(__x86_64__) && defined(__linux__) && !defined(TOVRIK_LINK_SDL)
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <mutex>

#define TOVRIK_SDL_FUNCTIONS(X) \
  X(SDL_AudioStreamAvailable) X(SDL_AudioStreamFlush) X(SDL_AudioStreamGet) X(SDL_AudioStreamPut) \
  X(SDL_CaptureMouse) X(SDL_CloseAudioDevice) X(SDL_CreateColorCursor) X(SDL_CreateRGBSurfaceWithFormatFrom) \
  X(SDL_CreateSystemCursor) X(SDL_CreateWindow) X(SDL_DestroyWindow) X(SDL_FreeAudioStream) X(SDL_FreeCursor) \
  X(SDL_FreeSurface) X(SDL_FreeWAV) X(SDL_GL_CreateContext) X(SDL_GL_DeleteContext) X(SDL_GL_GetDrawableSize) \
  X(SDL_GL_GetProcAddress) X(SDL_GL_MakeCurrent) X(SDL_GL_SetAttribute) X(SDL_GL_SetSwapInterval) \
  X(SDL_GL_SwapWindow) X(SDL_GameControllerClose) X(SDL_GameControllerGetAttached) \
  X(SDL_GameControllerGetAxis) X(SDL_GameControllerGetButton) X(SDL_GameControllerGetJoystick) \
  X(SDL_GameControllerHasRumble) X(SDL_GameControllerName) X(SDL_GameControllerOpen) \
  X(SDL_GameControllerRumble) X(SDL_GetBasePath) X(SDL_GetClipboardText) X(SDL_GetCurrentAudioDriver) \
  X(SDL_GetCurrentVideoDriver) X(SDL_GetHintBoolean) X(SDL_GetDefaultCursor) X(SDL_GetError) X(SDL_GetGlobalMouseState) \
  X(SDL_GetKeyboardFocus) X(SDL_GetModState) X(SDL_GetMouseFocus) X(SDL_GetMouseState) \
  X(SDL_GetPerformanceCounter) X(SDL_GetPerformanceFrequency) X(SDL_GetPreferredLocales) \
  X(SDL_GetWindowFlags) X(SDL_GetWindowPosition) X(SDL_GetWindowSize) X(SDL_InitSubSystem) \
  X(SDL_IsGameController) X(SDL_JoystickInstanceID) X(SDL_LoadWAV_RW) X(SDL_LockAudioDevice) \
  X(SDL_NewAudioStream) X(SDL_NumJoysticks) X(SDL_OpenAudioDevice) X(SDL_OpenURL) X(SDL_PauseAudioDevice) \
  X(SDL_PollEvent) X(SDL_QuitSubSystem) X(SDL_RWFromFile) X(SDL_RWclose) X(SDL_SetClipboardText) \
  X(SDL_SetCursor) X(SDL_SetHint) X(SDL_SetWindowFullscreen) X(SDL_SetWindowSize) X(SDL_ShowCursor) \
  X(SDL_UnlockAudioDevice) X(SDL_WarpMouseInWindow) X(SDL_WasInit) X(SDL_free)

// Per function, in assembly so that nothing depends on start-up order: the slot (first the resolver),
// the SDL name jumping through it, and the resolver handing the slot to the common one.
#define TOVRIK_SDL_JUMP(name)                                   \
  asm(".data\n"                                                 \
      ".p2align 3\n"                                            \
      ".hidden tovrik_sdl_slot_" #name "\n"                     \
      "tovrik_sdl_slot_" #name ":\n"                            \
      "  .quad tovrik_sdl_resolve_" #name "\n"                  \
      ".text\n"                                                 \
      ".p2align 4\n"                                            \
      ".globl " #name "\n"                                      \
      ".hidden " #name "\n"                                     \
      ".type " #name ", @function\n" #name ":\n"                \
      "  jmp *tovrik_sdl_slot_" #name "(%rip)\n"                \
      ".size " #name ", .-" #name "\n"                          \
      ".type tovrik_sdl_resolve_" #name ", @function\n"         \
      "tovrik_sdl_resolve_" #name ":\n"                         \
      "  lea tovrik_sdl_slot_" #name "(%rip), %r11\n"           \
      "  push %r11\n"                                           \
      "  jmp tovrik_sdl_resolve_common\n"                       \
      ".size tovrik_sdl_resolve_" #name ", .-tovrik_sdl_resolve_" #name "\n");
TOVRIK_SDL_FUNCTIONS(TOVRIK_SDL_JUMP)
#undef TOVRIK_SDL_JUMP

extern "C" {
#define TOVRIK_SDL_SLOT(name) extern void* tovrik_sdl_slot_##name;
TOVRIK_SDL_FUNCTIONS(TOVRIK_SDL_SLOT)
#undef TOVRIK_SDL_SLOT
}

namespace {

struct Slot {
  const char* name;
  void** slot;
};

const Slot kSlots[] = {
#define TOVRIK_SDL_ENTRY(name) {#name, &tovrik_sdl_slot_##name},
    TOVRIK_SDL_FUNCTIONS(TOVRIK_SDL_ENTRY)
#undef TOVRIK_SDL_ENTRY
};

}  // namespace

// Called by the resolvers (with every argument register saved): opens the library and fills the slots.
// A missing library or function ends the program: there is no value an arbitrary SDL call could return.
extern "C" __attribute__((visibility("hidden"))) void tovrik_sdl_bind() {
  static std::once_flag once;
  std::call_once(once, [] {
    const char* library = "libSDL2-2.0.so.0";
    void* handle = ::dlopen(library, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      std::fprintf(stderr, "tovrik: cannot open %s (%s)\n", library, ::dlerror());
      std::abort();
    }
    void* found[std::size(kSlots)];
    for (size_t i = 0; i < std::size(kSlots); ++i) {
      found[i] = ::dlsym(handle, kSlots[i].name);
      if (!found[i]) {
        std::fprintf(stderr, "tovrik: %s has no %s\n", library, kSlots[i].name);
        std::abort();
      }
    }
    for (size_t i = 0; i < std::size(kSlots); ++i) __atomic_store_n(kSlots[i].slot, found[i], __ATOMIC_RELEASE);
  });
}

// The common resolver: the slot's address is on the stack. Saves the argument registers (integer, vector,
// and %al for variadic calls), binds, restores them and jumps to the real function through the slot. The
// stack is 16-byte aligned at the call.
asm(R"(
  .text
  .p2align 4
  .type tovrik_sdl_resolve_common, @function
tovrik_sdl_resolve_common:
  push %rdi
  push %rsi
  push %rdx
  push %rcx
  push %r8
  push %r9
  push %rax
  sub $136, %rsp
  movdqu %xmm0, 0(%rsp)
  movdqu %xmm1, 16(%rsp)
  movdqu %xmm2, 32(%rsp)
  movdqu %xmm3, 48(%rsp)
  movdqu %xmm4, 64(%rsp)
  movdqu %xmm5, 80(%rsp)
  movdqu %xmm6, 96(%rsp)
  movdqu %xmm7, 112(%rsp)
  call tovrik_sdl_bind
  movdqu 0(%rsp), %xmm0
  movdqu 16(%rsp), %xmm1
  movdqu 32(%rsp), %xmm2
  movdqu 48(%rsp), %xmm3
  movdqu 64(%rsp), %xmm4
  movdqu 80(%rsp), %xmm5
  movdqu 96(%rsp), %xmm6
  movdqu 112(%rsp), %xmm7
  add $136, %rsp
  pop %rax
  pop %r9
  pop %r8
  pop %rcx
  pop %rdx
  pop %rsi
  pop %rdi
  pop %r11
  jmp *(%r11)
  .size tovrik_sdl_resolve_common, .-tovrik_sdl_resolve_common
)");

#endif  // x86-64 Linux
