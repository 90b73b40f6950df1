#!/usr/bin/env bash
# The outpost played for a minute (3600 frames of 1/60 s), traced every second: the patrol
# helicopter flies its lane round at flying height.
set -euo pipefail
game="$1"
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR="$runtime" XDG_DATA_HOME="$runtime/data"

out=$("$game" --frames 3600 --trace-units 1 --play outpost)
heli=$(printf '%s\n' "$out" | grep '^unit [0-9.]* HeliPatrol Unit_Helicopter ' || true)
lines=$(printf '%s\n' "$heli" | grep -c . || true)
if [ "$lines" -lt 50 ]; then
    echo "expected a HeliPatrol line a second, got $lines:" >&2
    printf '%s\n' "$out" | head -40 >&2
    exit 1
fi
# Every place is a number, at the lane's height far above the ground, and the lane's whole
# rectangle (1000 by 600) is flown.
printf '%s\n' "$heli" | awk '
    { for (i = 5; i <= 7; ++i) if ($i !~ /^-?[0-9]+(\.[0-9]+)?$/) { print "not a number: " $0; bad = 1 } }
    $7 < 600 { print "too low: " $0; bad = 1 }
    NR == 1 || $5 < minx { minx = $5 } NR == 1 || $5 > maxx { maxx = $5 }
    NR == 1 || $6 < miny { miny = $6 } NR == 1 || $6 > maxy { maxy = $6 }
    END {
        if (maxx - minx < 900 || maxy - miny < 500) { print "flew only " maxx - minx " by " maxy - miny; bad = 1 }
        exit bad
    }' >&2
