#!/usr/bin/env bash
# The outpost played for 90 s (5400 frames of 1/60 s), traced every second: after the first
# minute the mission flies the patrol helicopter along its show path, the trace shows the
# flight's progress, and once it ends the helicopter is back at its lane.
set -euo pipefail
game="$1"
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR="$runtime" XDG_DATA_HOME="$runtime/data"

out=$("$game" --frames 5400 --trace-units 1 --play outpost)
flight=$(printf '%s\n' "$out" | grep '^pathflight [0-9.]* HeliPatrol ' || true)
heli=$(printf '%s\n' "$out" | grep '^unit [0-9.]* HeliPatrol Unit_Helicopter ' || true)
lines=$(printf '%s\n' "$flight" | grep -c . || true)
if [ "$lines" -lt 12 ]; then
    echo "expected the show flight traced for about 14 s, got $lines lines:" >&2
    printf '%s\n' "$out" | grep -v '^unit ' | head -20 >&2
    exit 1
fi
# The flight starts after the first minute and lasts its 14.5 s, its parameter rising all the
# way at about the speed of 300 it was given.
printf '%s\n' "$flight" | awk '
    NR == 1 { first = $2 }
    $2 < 60 { print "flying too early: " $0; bad = 1 }
    NR > 1 && $4 <= last { print "the flight went back: " $0; bad = 1 }
    $5 < 250 || $5 > 350 { print "not at its speed: " $0; bad = 1 }
    { last = $4; end = $2 }
    END {
        if (end - first < 12 || end - first > 16) { print "flew from " first " to " end; bad = 1 }
        if (last < 0.85) { print "stopped short at " last; bad = 1 }
        exit bad
    }' >&2
start=$(printf '%s\n' "$flight" | sed -n 1p | awk '{ print $2 }')
end=$(printf '%s\n' "$flight" | tail -1 | awk '{ print $2 }')
# Out on the far side of the show path during the flight; at the end back in the airspace it
# patrolled before (the box it flew, with some room), once the flight is over.
printf '%s\n' "$heli" | awk -v start="$start" -v end="$end" '
    BEGIN { south = 0 }
    $2 < start - 1 { if (!n++) { minx = maxx = $5; miny = maxy = $6 }
                     if ($5 < minx) minx = $5; if ($5 > maxx) maxx = $5
                     if ($6 < miny) miny = $6; if ($6 > maxy) maxy = $6 }
    $2 >= start && $2 <= end && $6 < south { south = $6 }
    $2 > end && !back && $5 >= minx - 150 && $5 <= maxx + 150 && $6 >= miny - 150 && $6 <= maxy + 150 && $7 >= 600 {
        back = $2 }
    { x = $5; y = $6; z = $7; t = $2 }
    END {
        if (south > -2800) { print "never reached the far side: " south; bad = 1 }
        if (t < end + 4) { print "the trace ends too soon after the flight: " t; bad = 1 }
        if (!back) {
            print "never back in its airspace after the flight, last " x " " y " " z " (" minx ".." maxx ", " miny ".." maxy ")"; bad = 1
        }
        exit bad
    }' >&2
