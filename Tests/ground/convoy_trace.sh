#!/usr/bin/env bash
# The outpost played for a minute (3600 frames of 1/60 s), traced every second: both convoy
# tanks drive round their road loop (x 1980 to 2850, y -1600 to -150, 480 either side) on the
# ground, which lies between 25 and 50 there.
set -euo pipefail
game="$1"
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR="$runtime" XDG_DATA_HOME="$runtime/data"

out=$("$game" --frames 3600 --trace-units 1 --play outpost)
for tank in TankConvoy1 TankConvoy2; do
    lines=$(printf '%s\n' "$out" | grep "^unit [0-9.]* $tank Unit_LandVehicle " || true)
    count=$(printf '%s\n' "$lines" | grep -c . || true)
    if [ "$count" -lt 50 ]; then
        echo "expected a $tank line a second, got $count:" >&2
        printf '%s\n' "$out" | head -40 >&2
        exit 1
    fi
    printf '%s\n' "$lines" | awk -v tank="$tank" '
        { for (i = 5; i <= 7; ++i) if ($i !~ /^-?[0-9]+(\.[0-9]+)?$/) { print tank " not a number: " $0; bad = 1 } }
        $5 < 1500 || $5 > 3330 || $6 < -2080 || $6 > 330 { print tank " off the road: " $0; bad = 1 }
        $7 < 25 || $7 > 52 { print tank " off the ground: " $0; bad = 1 }
        NR == 1 || $5 < minx { minx = $5 } NR == 1 || $5 > maxx { maxx = $5 }
        NR == 1 || $6 < miny { miny = $6 } NR == 1 || $6 > maxy { maxy = $6 }
        END {
            if (maxx - minx < 800 || maxy - miny < 800) { print tank " drove only " maxx - minx " by " maxy - miny; bad = 1 }
            exit bad
        }' >&2
done
