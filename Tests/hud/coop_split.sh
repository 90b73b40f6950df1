#!/usr/bin/env bash
# Co-op started from the menus splits the screen: once play has run a while the driver's HUD
# (radar, score) draws only in the left view (context 1) and the gunner's (camera vignette,
# weapon panel) only in the right one (context 2), each laid out in its own half.
set -euo pipefail
game="$1"
inputs="$2"
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR="$runtime" XDG_DATA_HOME="$runtime/data"

"$game" --input-script "$inputs/menu_coop.txt" --window-size 1920x1080 --frames 1800 --draw-list 1790:"$runtime/list.txt" >"$runtime/out.txt"
grep -q '^Game state at exit: 9$' "$runtime/out.txt" || { echo "not in play at the end" >&2; exit 1; }
grep -q '^cutscene finished$' "$runtime/out.txt" || { echo "the outpost's mission did not run" >&2; exit 1; }
list="$runtime/list.txt"
count() { grep -c -E "$1" "$list" || true; }
# The 1920 x 1080 picture: two views of 960, each laid out on a reference width of 640.
[ "$(count '^mask 800 1 125.5 53.5 288 288 .*gui\\radar\\RadarBase\.dds$')" -eq 1 ] ||
    { echo "not one radar at its place in the driver's view" >&2; exit 1; }
[ "$(count '^mask [0-9]+ (2|ffffffff) .*gui\\radar\\Radar(Base|Compass)\.dds$')" -eq 0 ] ||
    { echo "the driver's radar in the gunner's view" >&2; exit 1; }
[ "$(count '^mask 1250 2 0 0 960 1080 .*gui\\camera\\vignette\.dds$')" -eq 1 ] ||
    { echo "no vignette over the gunner's half" >&2; exit 1; }
[ "$(count '^mask [0-9]+ 2 .*gui\\weapon\\')" -gt 0 ] || { echo "no weapon panel in the gunner's view" >&2; exit 1; }
[ "$(count '^mask [0-9]+ 1 .*gui\\weapon\\')" -eq 0 ] || { echo "the gunner's panel in the driver's view" >&2; exit 1; }
echo "each player's HUD is in his own view"
