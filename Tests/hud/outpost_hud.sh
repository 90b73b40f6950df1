#!/usr/bin/env bash
# The player's HUD over the outpost: once play has run a while the frame's draw list holds the
# warehouse's objective marker (its rectangle or its border arrow), the turbo meter beside the
# radar, red icons over the enemies in view, the fury flame and the nine score digits.
set -euo pipefail
game="$1"
inputs="$2"
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR="$runtime" XDG_DATA_HOME="$runtime/data"

"$game" --play outpost --input-script "$inputs/outpost_hud.txt" --frames 900 \
    --draw-list 899:"$runtime/list.txt" >"$runtime/out.txt"
list="$runtime/list.txt"
grep -q '^Mission result: running$' "$runtime/out.txt" || { echo "the mission ended early" >&2; exit 1; }
grep -q -E '^mask 2000 .*gui\\marker\\rectangle_red\\objmarker[1-8]\.dds$|^mask 1000 .*gui\\marker\\arrow_red\\objmarker_[0-9]{2}\.dds$' \
    "$list" || { echo "no objective marker for the warehouse" >&2; exit 1; }
grep -q -E '^mask 750 .*gui\\radar\\RadarFlare0[0-5]\.dds$' "$list" || { echo "no turbo meter" >&2; exit 1; }
grep -q -E '^mask 1100 .*gui\\marker\\umarker_rd_(tri|sqr|hex)_[sb](_locked)?\.dds$' "$list" ||
    { echo "no red unit marker over the outpost's enemies" >&2; exit 1; }
grep -q -E '^mask 1000 .*gui\\fury_flame\\flame[0-9]{2}\.dds$' "$list" || { echo "no fury flame" >&2; exit 1; }
digits=$(grep -c -E '^text [0-9]+ [0-9a-f]+ [-0-9.]+ [-0-9.]+ 1 FFFFDD00 [0-9]$' "$list" || true)
[ "$digits" -eq 9 ] || { echo "$digits score digits in the thin font, not nine" >&2; exit 1; }
echo "the HUD is on the screen"
