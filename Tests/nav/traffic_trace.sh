#!/usr/bin/env bash
# The outpost played for a minute (3600 frames of 1/60 s), traced every second: the traffic car
# drives round its loop of traffic nodes (x -2800 to -1800, y -1400 to -200) in its right-hand
# lane, and the node walker walks its chain of path nodes (x 2300 to 2900, y 800 to 1800,
# radius 120).
set -euo pipefail
game="$1"
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR="$runtime" XDG_DATA_HOME="$runtime/data"

out=$("$game" --frames 3600 --trace-units 1 --play outpost)
pick() {
    local lines count
    lines=$(printf '%s\n' "$out" | grep "^unit [0-9.]* $1 $2 " || true)
    count=$(printf '%s\n' "$lines" | grep -c . || true)
    if [ "$count" -lt 50 ]; then
        echo "expected a $1 line a second, got $count:" >&2
        printf '%s\n' "$out" | head -40 >&2
        exit 1
    fi
    printf '%s\n' "$lines"
}
car=$(pick TrafficCar1 Unit_LandVehicle)
walker=$(pick NodeWalker Unit_Infantry)

# The car keeps to the loop's road, never far inside the ring nor outside it, and goes round
# at least two corners (it covers most of both sides).
printf '%s\n' "$car" | awk '
    { for (i = 5; i <= 7; ++i) if ($i !~ /^-?[0-9]+(\.[0-9]+)?$/) { print "car: not a number: " $0; bad = 1 } }
    {
        x = $5; y = $6
        # Distance to the nearest side of the loop rectangle.
        dx = x < -2800 ? -2800 - x : (x > -1800 ? x - -1800 : 0)
        dy = y < -1400 ? -1400 - y : (y > -200 ? y - -200 : 0)
        out = sqrt(dx * dx + dy * dy)
        inside = (dx == 0 && dy == 0)
        edge = inside ? x - -2800 : 0
        if (inside) {
            m = x - -2800; if (-1800 - x < m) m = -1800 - x
            if (y - -1400 < m) m = y - -1400; if (-200 - y < m) m = -200 - y
            edge = m
        }
        if (out > 150 || edge > 150) { print "car off its road: " $0; bad = 1 }
        if (NR == 1 || x < minx) minx = x; if (NR == 1 || x > maxx) maxx = x
        if (NR == 1 || y < miny) miny = y; if (NR == 1 || y > maxy) maxy = y
    }
    END {
        if (maxx - minx < 700 || maxy - miny < 700) { print "car drove only " maxx - minx " by " maxy - miny; bad = 1 }
        exit bad
    }' >&2

# The walker keeps to its chain and walks a good part of it.
printf '%s\n' "$walker" | awk '
    {
        x = $5; y = $6
        if (x < 2100 || x > 3100 || y < 600 || y > 2000) { print "walker off its chain: " $0; bad = 1 }
        if (x > 2450 && x < 2750 && y > 950 && y < 1650) { print "walker inside the ring, off the chain: " $0; bad = 1 }
        if (NR == 1) { x0 = x; y0 = y }
        d = sqrt((x - x0) ^ 2 + (y - y0) ^ 2); if (d > far) far = d
    }
    END { if (far < 400) { print "walker walked only " far; bad = 1 } exit bad }' >&2
