#!/bin/bash
# Writes app/play-code-order.txt: the code sections of the functions that `tovrik play` runs, which the
# linker lays out side by side (gold's --section-ordering-file; see TOVRIK_CODE_ORDER in CMakeLists.txt).
# The functions are those valgrind's callgrind sees run in the tovrik executable during a first-ever start
# of `play` without a sound device (its quality chosen as usual: the lowest, under valgrind), a later
# start of the level scene with one (SDL's disk driver) at "Medium" (cast shadows) and a headless run of
# every level with its solution; each function's section is read from the objects it was compiled into.
#
#   tools/play-code-order.sh [build folder] [seconds of each play run under valgrind]
#
# The build must be configured with TOVRIK_CODE_ORDER (the default; every function in a section of its
# own). Needs valgrind and binutils; without DISPLAY it starts its own Xvfb. Run it again after large
# changes to what `play` runs: functions missing from the list still work and only lie further away.
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-$ROOT/build/release}
SECONDS_PER_PLAY=${2:-150}
BIN=$BUILD/bin/tovrik
OUT=$ROOT/app/play-code-order.txt
WORK=$(mktemp -d /tmp/tovrik-code-order-XXXXXX)
source "$(dirname "$0")/virtual-display.sh"
use_virtual_display "$WORK"

callgrind() {  # name, then the command's arguments
  local name=$1
  shift
  valgrind --tool=callgrind --demangle=no --callgrind-out-file="$WORK/$name.cg" "$BIN" "$@" \
    > "$WORK/$name.log" 2>&1 || true
}

# The later start's data folder is used once first (natively), so that its store and settings exist.
mkdir -p "$WORK/later"
timeout -s INT 8 "$BIN" play --scene SampleScene --data-dir "$WORK/later" > /dev/null 2>&1 || true
SDL_AUDIODRIVER=none timeout -s INT "$SECONDS_PER_PLAY" \
  bash -c "$(declare -f callgrind); BIN='$BIN' WORK='$WORK' callgrind first play --data-dir '$WORK/first'" &
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$WORK/audio.raw timeout -s INT "$SECONDS_PER_PLAY" \
  bash -c "$(declare -f callgrind); BIN='$BIN' WORK='$WORK' callgrind later play --scene SampleScene --quality 2 --data-dir '$WORK/later'" &
levels=$(find "$ROOT/assets/Resources/Levels" -maxdepth 1 -name 'Level*.json' 2>/dev/null | wc -l)
[ "$levels" -gt 0 ] || levels=22
seq "$levels" | xargs -P 4 -I{} bash -c "$(declare -f callgrind); BIN='$BIN' WORK='$WORK' \
  callgrind level{} sim --level {} --solution --data-dir '$WORK/level{}'"
wait

# Functions run in the executable, from callgrind's files (an id's name is given once, at its first
# use; recursion depths are named name'2 ...), each function's section from the objects the executable
# was linked from, written in the executable's present layout order so that neighbours stay neighbours.
find "$BUILD" \( -name 'lib*.a' -o -path '*/tovrik.dir/*.o' \) | grep -v -e '/tests/' -e '/bench/' -e '/fuzz/' |
  xargs objdump -t 2>/dev/null > "$WORK/symbols"
nm -n --defined-only "$BIN" > "$WORK/layout"
python3 - "$WORK" "$OUT" <<'PY'
import glob, re, sys
work, out = sys.argv[1], sys.argv[2]
run = set()
line_re = re.compile(r"^(ob|cob|fn|cfn)=\((\d+)\)(?: (.*))?$")
for cg in glob.glob(work + "/*.cg*"):
    objects, names, in_binary = {}, {}, False
    for line in open(cg, errors="replace"):
        m = line_re.match(line.rstrip("\n"))
        if not m:
            continue
        kind, ident, name = m.groups()
        if kind in ("ob", "cob"):
            if name is not None:
                objects[ident] = name
            if kind == "ob":
                in_binary = objects.get(ident, "").endswith("/tovrik")
        else:
            if name is not None:
                names[ident] = re.sub(r"'\d+$", "", name)
            if kind == "fn" and in_binary:
                run.add(names[ident])
sections = {}
for line in open(work + "/symbols", errors="replace"):
    fields = line.split()
    if len(fields) < 5 or "F" not in fields[1:-3]:
        continue
    # A function of its own section (not one of the whole-file sections of code compiled without them);
    # an inline function's copies can lie in different sections (.text.unlikely.* where the compiler
    # judged one copy cold).
    section = next((f for f in fields if f.startswith(".text.")), None)
    if section and section not in (".text.unlikely", ".text.startup", ".text.hot", ".text.exit"):
        sections.setdefault(fields[-1], []).append(section)
order, seen = [], set()
for line in open(work + "/layout"):
    fields = line.split()
    if len(fields) == 3 and fields[1] in "tTwW" and fields[2] in run:
        for section in sections.get(fields[2], []):
            if section not in seen:
                seen.add(section)
                order.append(section)
open(out, "w").write("".join(s + "\n" for s in order))
print(f"{len(run)} functions run, {len(order)} sections written to {out}")
PY
