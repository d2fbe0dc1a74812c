#!/bin/bash
# Window start-up: exec to the first drawn level frame of `tovrik play --scene SampleScene` (the log line
# "Desktop: first frame shown" less the exec time), for two builds run alternately, in four ways: a
# first-ever start (fresh data folder) and a later start (a data folder used once before), each with the
# GL driver's shader cache and the game's compiled programs (the cache folder, XDG_CACHE_HOME) warm (used
# once before by the same build) and cold (an empty folder). Prints
# min and median per build and way, and new/old ratios of both.
#
#   bench/window_startup.sh OLD_TOVRIK NEW_TOVRIK [runs] [assets folder]
#
# OLD_ASSETS=folder gives the old build its own content folder (when the content changed between them).
# Without DISPLAY it starts its own Xvfb. The software rasteriser gets two threads (LP_NUM_THREADS=2) unless
# the caller set it.
set -eu
OLD=$1
NEW=$2
RUNS=${3:-5}
ASSETS=${4:-$(cd "$(dirname "$0")/.." && pwd)/assets}
OLD_ASSETS=${OLD_ASSETS:-$ASSETS}
WORK=$(mktemp -d /tmp/tovrik-window-startup-XXXXXX)
source "$(dirname "$0")/../tools/virtual-display.sh"
use_virtual_display "$WORK"

# One start: prints the milliseconds from exec to the first frame (or "fail"); the game is stopped then,
# or that many seconds later.
start_ms() {  # binary data-folder shader-cache-folder assets [seconds to keep playing]
  local log=$WORK/run.log stamp=$WORK/exec.stamp
  : > "$log"
  MESA_SHADER_CACHE_DIR=$3 XDG_CACHE_HOME=$3 bash -c 'echo $EPOCHREALTIME > "$0"; exec "$@"' "$stamp" \
    "$1" play --scene SampleScene --data-dir "$2" --assets "$4" > "$log" 2>&1 &
  local pid=$! line=
  for _ in $(seq 2000); do
    line=$(grep -m1 "Desktop: first frame shown" "$log" || true)
    [ -n "$line" ] && break
    kill -0 $pid 2>/dev/null || break
    sleep 0.005
  done
  [ -n "$line" ] && sleep "${5:-0}"
  kill $pid 2>/dev/null || true
  wait $pid 2>/dev/null || true
  if [ -z "$line" ]; then echo fail; return; fi
  # The log's stamp is local wall-clock time of day, to the millisecond.
  local midnight
  midnight=$(date -d "$(date +%F) 00:00:00" +%s)
  echo "$line" | awk -v exec="$(cat "$stamp")" -v midnight="$midnight" '{
    split(substr($1, 2, 12), t, ":")
    printf "%.0f\n", (midnight + t[1] * 3600 + t[2] * 60 + t[3] - exec) * 1000 }'
}

: > "$WORK/results"
for build in old new; do
  bin=$OLD assets=$OLD_ASSETS
  [ $build = new ] && bin=$NEW assets=$ASSETS
  # A later start's data folder and a warm shader cache: each used once before by this build, for long
  # enough that the session settles its quality level and keeps it for the next.
  mkdir -p "$WORK/$build-cache"
  start_ms "$bin" "$WORK/$build-data" "$WORK/$build-cache" "$assets" 6 > /dev/null
done
for run in $(seq "$RUNS"); do
  for build in old new; do
    bin=$OLD assets=$OLD_ASSETS
    [ $build = new ] && bin=$NEW assets=$ASSETS
    for way in first-warm first-cold later-warm later-cold; do
      data=$WORK/$build-data
      cache=$WORK/$build-cache
      case $way in first-*) data=$WORK/fresh-$build-$run-$way ;; esac
      case $way in *-cold) cache=$WORK/cold-$build-$run-$way; mkdir -p "$cache" ;; esac
      echo "$way $build $(start_ms "$bin" "$data" "$cache" "$assets")" >> "$WORK/results"
      case $way in first-*) rm -rf "$data" ;; esac
      case $way in *-cold) rm -rf "$cache" ;; esac
    done
  done
done

awk -v ways="first-warm first-cold later-warm later-cold" -v width=11 -v label=start -v unit="" \
  -v head='%-11s %14s %14s %16s\n' -v row='%-11s %6d/%4d ms %6d/%4d ms %8.2f/%.2f   (%d runs each)\n' \
  -f "$(dirname "$0")/old_new_stats.awk" "$WORK/results"
