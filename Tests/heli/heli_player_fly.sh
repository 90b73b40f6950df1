#!/usr/bin/env bash
# The outpost played for 30 s with the stick script: the player's gunship flies east, turns
# left, flies on north of east, and climbs; every place it passes is a number.
set -euo pipefail
game="$1"
script="$2"
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR="$runtime" XDG_DATA_HOME="$runtime/data"

out=$("$game" --frames 1800 --trace-units 1 --input-script "$script" --play outpost)
heli=$(printf '%s\n' "$out" | grep '^unit [0-9.]* PlayerEntity Unit_Helicopter ' || true)
lines=$(printf '%s\n' "$heli" | grep -c . || true)
if [ "$lines" -lt 20 ]; then
    echo "expected a PlayerEntity line a second, got $lines:" >&2
    printf '%s\n' "$out" | head -40 >&2
    exit 1
fi
printf '%s\n' "$heli" | awk '
    { for (i = 5; i <= 7; ++i) if ($i !~ /^-?[0-9]+(\.[0-9]+)?$/) { print "not a number: " $0; bad = 1 } }
    NR == 1 { x0 = $5; y0 = $6; z0 = $7 }
    { x[NR] = $5; y[NR] = $6; z[NR] = $7 }
    END {
        # The first leg goes east along the starting heading without drifting sideways.
        for (i = 2; i <= NR; ++i) if (x[i] - x0 > 500 && !east) { east = i }
        if (!east) { print "never flew 500 east"; exit 1 }
        if (y[east] - y0 > 20 || y0 - y[east] > 20) { print "drifted sideways on the first leg: " y[east] - y0; bad = 1 }
        # After the left turn the second leg gains northward.
        if (y[NR] - y0 < 500) { print "the turn did not take it north: " y[NR] - y0; bad = 1 }
        # The climb lifts it well above where it flew.
        top = z0; for (i = 1; i <= NR; ++i) if (z[i] > top) top = z[i]
        if (top - z0 < 60) { print "never climbed: " top - z0; bad = 1 }
        exit bad
    }' >&2
