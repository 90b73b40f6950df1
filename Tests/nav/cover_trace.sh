#!/usr/bin/env bash
# The outpost played for a minute (3600 frames of 1/60 s) with outpost_cover.txt, traced every
# second: the soldier of the sandbag yard stands still until key 8 wakes him at 20 s; seeing the
# gunship west of the airfield he reserves a node of a sandbag, runs there (following state 1,
# entered 2, in cover 3), and then sits in it, shielded from the gunship and holding the same
# node, to the end of the run.
# With a third argument the key is pressed at that second instead of 20, and with a fourth the
# soldier must sit in cover by that second.
set -euo pipefail
game="$1"
script="$2"
wake="${3:-20}"
seatedBy="${4:-}"
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR="$runtime" XDG_DATA_HOME="$runtime/data"

out=$("$game" --frames 3600 --trace-units 1 --input-script "$script" --play outpost)
units=$(printf '%s\n' "$out" | grep "^unit [0-9.]* YardSoldier Unit_Infantry " || true)
covers=$(printf '%s\n' "$out" | grep "^cover [0-9.]* YardSoldier " || true)
if [ "$(printf '%s\n' "$units" | grep -c . || true)" -lt 50 ]; then
    echo "expected a YardSoldier line a second:" >&2
    printf '%s\n' "$out" | head -40 >&2
    exit 1
fi
if [ -z "$covers" ]; then
    echo "the yard soldier never took cover:" >&2
    printf '%s\n' "$units" | head -20 >&2
    exit 1
fi

# cover <time> <unit> <state> <cover entity> <shielded> <reserved node>: the states only go
# up from 1 to 3, always at a sandbag on one reserved node; once in cover, shielded to the end.
printf '%s\n' "$covers" | awk -v last="$(printf '%s\n' "$units" | tail -1 | awk '{ print $2 }')" '
    NR == 1 { if ($4 != 1) { print "the first cover state is " $4 ", not 1 (reserved, on the way): " $0; bad = 1 }
              node = $7 }
    $5 != "YardSandbag" { print "cover at another entity: " $0; bad = 1 }
    $7 < 0 || $7 != node { print "no node or another node held: " $0; bad = 1 }
    $4 < state { print "the state went back from " state ": " $0; bad = 1 }
    $4 == 3 && $6 != 1 { print "in cover but not shielded from the gunship: " $0; bad = 1 }
    $4 == 3 && !seated { seated = $2 }
    { state = $4; when = $2 }
    END {
        if (!seated) { print "never sat in cover"; bad = 1 }
        if (when != last) { print "left cover at " when ", the run went on to " last; bad = 1 }
        exit bad
    }' >&2

# Asleep until the key: no cover and no step before it.
printf '%s\n' "$covers" | awk -v wake="$wake" '$2 + 0 < wake + 0 { print "took cover before the key: " $0; exit 1 }' >&2
printf '%s\n' "$units" | awk -v wake="$wake" '$2 + 0 < wake + 0 && (($5 + 2100) ^ 2 + ($6 + 2500) ^ 2 > 1) { print "moved before the key: " $0; exit 1 }' >&2

# It ran there: the seat is more than 100 from where it stood at the start, beside one of the
# sandbags at (-2250, -2420) and (-2250, -2580), and it does not move once seated.
seated=$(printf '%s\n' "$covers" | awk '$4 == 3 { print $2; exit }')
if [ -n "$seatedBy" ] && awk -v s="$seated" -v by="$seatedBy" 'BEGIN { exit !(s + 0 > by + 0) }'; then
    echo "sat in cover only at $seated, not by $seatedBy" >&2
    exit 1
fi
printf '%s\n' "$units" | awk -v seated="$seated" '
    NR == 1 { x0 = $5; y0 = $6 }
    $2 + 0 >= seated + 0 {
        if (!sx) { sx = $5; sy = $6
                   d1 = (sx + 2250) ^ 2 + (sy + 2420) ^ 2; d2 = (sx + 2250) ^ 2 + (sy + 2580) ^ 2
                   if (d1 > 40 ^ 2 && d2 > 40 ^ 2) { print "sits away from the sandbags at " sx ", " sy; bad = 1 }
                   if ((sx - x0) ^ 2 + (sy - y0) ^ 2 < 100 ^ 2) { print "never ran: seated at " sx ", " sy; bad = 1 } }
        else if (($5 - sx) ^ 2 + ($6 - sy) ^ 2 > 5 ^ 2) { print "moved in cover: " $0; bad = 1 }
    }
    END { exit bad }' >&2
