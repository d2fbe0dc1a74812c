# Sound goes out through SDL2's mixer library (Debian: libsdl2-mixer-dev).
pkg_check_modules(SDL2_MIXER REQUIRED IMPORTED_TARGET GLOBAL SDL2_mixer)
set(PACKAGE_DEPS PkgConfig::SDL2_MIXER)
