# Sound goes out through SDL2's own audio (SdlAudioBackend); SDL itself is opened at its first call.
set(PACKAGE_DEPS tovrik::sdl2_headers)
