# Gamepad rumble goes through SDL (Debian: libsdl2-dev).
set(PACKAGE_DEPS SDL2::SDL2)
