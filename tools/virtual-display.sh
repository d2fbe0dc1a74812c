# Sourced by the scripts that run the game's window: `use_virtual_display WORK` removes the folder WORK on
# exit, starts a private Xvfb when there is no DISPLAY (stopped on exit too), and gives the software
# rasteriser two threads (LP_NUM_THREADS=2) unless the caller set it.
use_virtual_display() {
  VIRTUAL_DISPLAY_WORK=$1
  XVFB_PID=
  trap '[ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null; rm -rf "$VIRTUAL_DISPLAY_WORK"' EXIT
  if [ -z "${DISPLAY:-}" ]; then
    local n
    for n in $(seq 150 199); do [ -e /tmp/.X11-unix/X$n ] || break; done
    Xvfb ":$n" -screen 0 1280x1400x24 >/dev/null 2>&1 &
    XVFB_PID=$!
    export DISPLAY=":$n"
    for _ in $(seq 100); do [ -e /tmp/.X11-unix/X$n ] && break; sleep 0.05; done
  fi
  export LP_NUM_THREADS=${LP_NUM_THREADS:-2}
}
