#!/bin/bash
# Memory of `tovrik play --scene SampleScene`: the peak resident set (the kernel's high-water mark, as
# /usr/bin/time reports it) of two builds run alternately, in ten ways: a first-ever start (fresh data
# folder) and a later start (a data folder used once before, its quality level settled), each without a
# sound device (SDL finds none here) and with one (SDL's disk driver), at the desktop's default window (450x800) and at 720x1280.
# The GL driver's shader cache and the game's compiled programs (its cache folder, XDG_CACHE_HOME) are warm
# (used once before by the same build, as after any first run), except in the two "-cold" ways: the very
# first start on a machine, both caches empty.
# Prints min and median per build and way, and new/old ratios of both.
#
#   bench/play_memory.sh OLD_TOVRIK NEW_TOVRIK [runs] [seconds per run] [assets folder]
#
# Without DISPLAY it starts its own Xvfb. The software rasteriser gets two threads (LP_NUM_THREADS=2) unless
# the caller set it. WAYS (e.g. "later-quiet-450") picks a subset of the ways.
set -eu
OLD=$1
NEW=$2
RUNS=${3:-6}
SECONDS_PER_RUN=${4:-7}
ASSETS=${5:-$(cd "$(dirname "$0")/.." && pwd)/assets}
ALL_WAYS="first-quiet-450 first-sound-450 later-quiet-450 later-sound-450 first-quiet-720 first-sound-720 later-quiet-720 later-sound-720
  first-quiet-450-cold first-quiet-720-cold"
WAYS=${WAYS:-$ALL_WAYS}
WORK=$(mktemp -d /tmp/tovrik-play-memory-XXXXXX)
source "$(dirname "$0")/../tools/virtual-display.sh"
use_virtual_display "$WORK"

# A data folder for a window size: empty, or with the desktop settings that ask for 720x1280.
fresh_data() {  # folder size
  rm -rf "$1"
  mkdir -p "$1"
  if [ "$2" = 720 ]; then echo '{"windowWidth":720,"windowHeight":1280}' > "$1/desktop-settings.json"; fi
}

# One run: prints the peak resident set in KB (or "fail").
peak_kb() {  # binary data-folder shader-cache sound(quiet|sound) seconds
  local audio=(env -u SDL_AUDIODRIVER)  # SDL looks for a device as a player's machine would
  [ "$4" = sound ] && audio=(env SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$WORK/audio.raw")
  MESA_SHADER_CACHE_DIR=$3 XDG_CACHE_HOME=$3 "${audio[@]}" /usr/bin/time -o "$WORK/time" -f "%M" timeout -s INT "$5" \
    "$1" play --scene SampleScene --data-dir "$2" --assets "$ASSETS" > "$WORK/run.log" 2>&1 || true
  if grep -q "Desktop: first frame shown" "$WORK/run.log"; then tail -1 "$WORK/time"; else echo fail; fi
}

: > "$WORK/results"
for build in old new; do
  bin=$OLD
  [ $build = new ] && bin=$NEW
  mkdir -p "$WORK/$build-cache"
  # A later start's data folders: each used once before by this build, for long enough that the session
  # settles its quality level and keeps it for the next.
  for size in 450 720; do
    fresh_data "$WORK/$build-data-$size" $size
    peak_kb "$bin" "$WORK/$build-data-$size" "$WORK/$build-cache" quiet 8 > /dev/null
  done
done
for run in $(seq "$RUNS"); do
  for build in old new; do
    bin=$OLD
    [ $build = new ] && bin=$NEW
    for way in $WAYS; do
      IFS=- read -r start sound size caches <<< "$way"
      data=$WORK/$build-data-$size
      cache=$WORK/$build-cache
      if [ "${caches:-}" = cold ]; then
        cache=$WORK/cold-cache
        rm -rf "$cache"
        mkdir -p "$cache"
      fi
      if [ "$start" = first ]; then
        data=$WORK/fresh
        fresh_data "$data" "$size"
      fi
      echo "$way $build $(peak_kb "$bin" "$data" "$cache" "$sound" "$SECONDS_PER_RUN")" >> "$WORK/results"
    done
  done
done

awk -v ways="$WAYS" -v scale=1024 -v width=20 -v label=way -v unit=" MB" -v head='%-20s %17s %17s %16s\n' \
  -v row='%-20s %8.1f/%6.1f %10.1f/%6.1f %10.3f/%.3f   (%d runs each)\n' -f "$(dirname "$0")/old_new_stats.awk" \
  "$WORK/results"
