#!/usr/bin/env bash
# Starts the game in a window when a display is available, else plays the automatic demo offscreen.
set -euo pipefail
bin=$1; shift || true
if [[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]] && "$bin" play --help >/dev/null 2>&1; then
  exec "$bin" play "$@"
fi
if "$bin" demo --help >/dev/null 2>&1; then
  echo "No display found: playing the automatic demo offscreen."
  SDL_VIDEODRIVER=offscreen exec "$bin" demo "$@"
fi
exec "$bin" sim --scene SampleScene --seconds 5 "$@"
