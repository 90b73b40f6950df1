#!/usr/bin/env bash
# The outpost played unattended for 3300 frames of 1/60 s, traced every second: the traffic
# car's wheels, as drawn, roll as it drives and steer in its turns.
set -euo pipefail
game="$1"
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR="$runtime" XDG_DATA_HOME="$runtime/data"

out=$("$game" --frames 3300 --trace-units 1 --play outpost)
# wheels <time> <unit> <roll degrees> <steer degrees>, read from the drawn pose.
wheels=$(printf '%s\n' "$out" | grep "^wheels [0-9.]* TrafficCar1 " || true)
if [ "$(printf '%s\n' "$wheels" | grep -c . || true)" -lt 40 ]; then
    echo "expected a wheels line a second for TrafficCar1:" >&2
    printf '%s\n' "$out" | grep '^wheels' | head >&2 || true
    exit 1
fi
printf '%s\n' "$wheels" | awk '
    $4 < 0 || $4 >= 360 { print "a roll outside 0 to 360: " $0; bad = 1 }
    NR > 1 && $4 != last { changes++ }
    { last = $4; s = $5 < 0 ? -$5 : $5; if (s > steer) steer = s }
    END {
        if (changes < 20) { print "the roll changed only " changes " times"; bad = 1 }
        if (steer < 2) { print "the front wheels never steered 2 degrees: at most " steer; bad = 1 }
        exit bad }' >&2
