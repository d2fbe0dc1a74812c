#!/usr/bin/env bash
# The Debian package of `make package`, unpacked with dpkg -x into a temporary folder, runs from there:
# a headless scene and the level check, with the source tree out of reach. Its dependencies are runtime
# packages, and no binary in it names the source tree.
# Usage: DebRunsUnpacked.sh <folder holding tovrik_*.deb> <source tree>
set -euo pipefail
packages=$1
source_tree=$2
deb=$(ls -t "$packages"/tovrik_*.deb 2>/dev/null | head -n 1 || true)
if [[ -z "$deb" ]]; then
  echo "no tovrik_*.deb in $packages: run \`make package\` (\`make test\` does)" >&2
  exit 1
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/tovrik-deb-XXXXXX")
trap 'rm -rf "$work"' EXIT
dpkg -x "$deb" "$work/root"
bin="$work/root/usr/bin/tovrik"
[[ -x "$bin" ]] || { echo "the package holds no usr/bin/tovrik" >&2; exit 1; }
[[ -f "$work/root/usr/share/tovrik/ProjectSettings.json" ]] || { echo "the package holds no content" >&2; exit 1; }
[[ -f "$work/root/usr/share/applications/tovrik.desktop" ]] || { echo "the package holds no desktop entry" >&2; exit 1; }
[[ -f "$work/root/usr/share/icons/hicolor/128x128/apps/tovrik.png" ]] || { echo "the package holds no icon" >&2; exit 1; }

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for needed in libbullet libsdl2 libsqlite3 libcurl4 libcairo2 libgl1 libegl1; do
  grep -q "$needed" <<<"$depends" || { echo "Depends lacks $needed" >&2; exit 1; }
done
if grep -q -- '-dev' <<<"$depends"; then echo "Depends names a development package" >&2; exit 1; fi
if grep -q -- 'mixer' <<<"$depends"; then echo "Depends names the SDL mixer library, which the game no longer uses" >&2; exit 1; fi

binaries=("$work/root/usr/bin")
[[ -d "$work/root/usr/lib" ]] && binaries+=("$work/root/usr/lib")
if grep -rlF "$source_tree" "${binaries[@]}"; then
  echo "the binaries above name the source tree $source_tree" >&2
  exit 1
fi

# Run from an unrelated folder, with a home of its own.
mkdir -p "$work/elsewhere" "$work/home"
cd "$work/elsewhere"
export HOME="$work/home" XDG_DATA_HOME="$work/home/data" XDG_STATE_HOME="$work/home/state"
unset XDG_PICTURES_DIR
"$bin" sim --scene SampleScene --frames 10
"$bin" check-levels --data-dir "$work/check"
