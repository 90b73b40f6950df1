#!/usr/bin/env bash
# The outpost played unattended for 60 s: the yard soldier, seeing the gunship, runs to a
# sandbag, sits in cover and stays shielded from it.
set -euo pipefail
game="$1"
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR="$runtime" XDG_DATA_HOME="$runtime/data"

out=$("$game" --frames 3600 --trace-units 1 --play outpost)
lines=$(printf '%s\n' "$out" | grep "^cover [0-9.]* CoverSoldier " || true)
if ! printf '%s\n' "$lines" | grep -q "^cover [0-9.]* CoverSoldier 1 YardSandbag "; then
    echo "the soldier never ran to a sandbag:" >&2
    printf '%s\n' "$out" | grep CoverSoldier | head -20 >&2
    exit 1
fi
# Once in cover (state 3) it stays there, shielded, to the end of the run.
printf '%s\n' "$lines" | awk '
    $4 == 3 { seated = 1 }
    seated && ($4 != 3 || $6 != 1) { print "left cover or unshielded: " $0; bad = 1 }
    END { if (!seated) { print "never sat in cover"; bad = 1 } exit bad }' >&2
last=$(printf '%s\n' "$out" | grep "^unit [0-9.]* CoverSoldier " | tail -1)
# The seat is a node beside one of the two sandbags at (-2250, -2420) and (-2250, -2580).
printf '%s\n' "$last" | awk '{ x = $5; y = $6
    d1 = (x + 2250) ^ 2 + (y + 2420) ^ 2; d2 = (x + 2250) ^ 2 + (y + 2580) ^ 2
    if (d1 > 40 ^ 2 && d2 > 40 ^ 2) { print "sits away from the sandbags at " x ", " y; exit 1 } }' >&2
