#!/usr/bin/env bash
# The outpost played for a minute, traced every second: the circling helicopter moves about
# its field (centre 2200, -1800, radius 700) and never leaves it by more than its reach.
set -euo pipefail
game="$1"
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR="$runtime" XDG_DATA_HOME="$runtime/data"

out=$("$game" --frames 3600 --trace-units 1 --play outpost)
heli=$(printf '%s\n' "$out" | grep '^unit [0-9.]* HeliCircler Unit_Helicopter ' || true)
lines=$(printf '%s\n' "$heli" | grep -c . || true)
if [ "$lines" -lt 50 ]; then
    echo "expected a HeliCircler line a second, got $lines:" >&2
    printf '%s\n' "$out" | head -40 >&2
    exit 1
fi
printf '%s\n' "$heli" | awk '
    { for (i = 5; i <= 7; ++i) if ($i !~ /^-?[0-9]+(\.[0-9]+)?$/) { print "not a number: " $0; bad = 1 } }
    { d = sqrt(($5 - 2200) ^ 2 + ($6 + 1800) ^ 2); if (d > 700 + 200) { print "left its field: " $0; bad = 1 } }
    NR > 1 { moved += sqrt(($5 - px) ^ 2 + ($6 - py) ^ 2) } { px = $5; py = $6 }
    END {
        if (moved < 2000) { print "moved only " moved; bad = 1 }
        exit bad
    }' >&2
