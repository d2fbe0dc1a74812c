# Sound goes out through SDL2's mixer library (Debian: libsdl2-mixer-dev), opened by name when a sound
# device is first opened (MixerAudioBackend): only its headers at build time.
pkg_check_modules(SDL2_MIXER REQUIRED IMPORTED_TARGET GLOBAL SDL2_mixer)
if(NOT TARGET tovrik::sdl2_mixer_headers)
  tovrik_headers_only(tovrik::sdl2_mixer_headers PkgConfig::SDL2_MIXER)
endif()
set(PACKAGE_DEPS tovrik::sdl2_mixer_headers tovrik::sdl2_headers)
