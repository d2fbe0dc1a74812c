# Gamepad rumble goes through SDL (Debian: libsdl2-dev).
set(PACKAGE_DEPS tovrik::sdl2_headers)
