#!/bin/sh
# The full sweep of analyze-levels (every level, 20 ms steps over +-1 s) on all cores, beside its anchor
# measured in the same run: the sweep of level 1 alone on one worker. The figure to read is the ratio
#   full sweep wall time / (anchor wall time / anchor runs * full runs)
# i.e. the share of the one-core time that the parallel sweep takes (1 / speed-up).
#
#   bench/analyze_levels_sweep.sh [build/release/bin/tovrik] [jobs]
set -eu
TOVRIK=${1:-build/release/bin/tovrik}
JOBS=${2:-$(nproc)}
WORK=$(mktemp -d /tmp/tovrik-sweep-bench-XXXXXX)
trap 'rm -rf "$WORK"' EXIT

runs_and_seconds() {
  # The summary line: "runs" and "seconds".
  tail -n 1 "$1" | sed -n 's/.*"runs":\([0-9]*\).*"seconds":\([0-9.]*\).*/\1 \2/p'
}

"$TOVRIK" analyze-levels --level 1 --jobs 1 --data-dir "$WORK/anchor" --out "$WORK/anchor/out" > "$WORK/anchor.jsonl" 2>/dev/null
"$TOVRIK" analyze-levels --jobs "$JOBS" --data-dir "$WORK/full" --out "$WORK/full/out" > "$WORK/full.jsonl" 2>/dev/null
set -- $(runs_and_seconds "$WORK/anchor.jsonl") $(runs_and_seconds "$WORK/full.jsonl")
awk -v ar="$1" -v as="$2" -v fr="$3" -v fs="$4" -v jobs="$JOBS" -v cores="$(nproc)" 'BEGIN {
  one = as / ar * fr
  printf "anchor: level 1 alone, 1 worker: %d runs in %.1f s (%.3f s a run)\n", ar, as, as / ar
  printf "full sweep: %d runs in %.1f s on %d workers (%d cores)\n", fr, fs, jobs, cores
  printf "one worker would take about %.0f s: the sweep takes %.3f of it (speed-up %.1f)\n", one, fs / one, one / fs
}'
