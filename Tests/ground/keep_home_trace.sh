#!/usr/bin/env bash
# The outpost played unattended for 3300 frames of 1/60 s, traced every second: both villagers
# of the 200-wide Village circle stay within 400 of its centre, and no living soldier, vehicle or
# critter goes below z 0 (the ground lies above 20 everywhere they are).
set -euo pipefail
game="$1"
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR="$runtime" XDG_DATA_HOME="$runtime/data"

out=$("$game" --frames 3300 --trace-units 1 --play outpost)
villagers=$(printf '%s\n' "$out" | grep "^unit [0-9.]* Villager Unit_Infantry " || true)
if [ "$(printf '%s\n' "$villagers" | grep -c . || true)" -lt 80 ]; then
    echo "expected two Villager lines a second:" >&2
    printf '%s\n' "$out" | head -40 >&2
    exit 1
fi
printf '%s\n' "$villagers" | awk '
    { d = sqrt(($5 - 2100) ^ 2 + ($6 - 1050) ^ 2); if (d > 400) { print "a villager left the village: " $0; bad = 1 } }
    NR > 2 && ($5 != x[NR % 2] || $6 != y[NR % 2]) { moved++ }
    { x[NR % 2] = $5; y[NR % 2] = $6 }
    END { if (moved < 10) { print "the villagers hardly walked"; bad = 1 }
          exit bad }' >&2
printf '%s\n' "$out" | awk '
    $1 == "unit" && ($4 == "Unit_Infantry" || $4 == "Unit_LandVehicle" || $4 == "Unit_Critter") { seen++
        if ($7 < 0) { print "below the ground: " $0; bad = 1 } }
    END { if (seen < 500) { print "only " seen " ground unit lines"; bad = 1 }
          exit bad }' >&2
