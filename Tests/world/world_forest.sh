#!/usr/bin/env bash
# The outpost played with Data/input/outpost_forest.txt: the gunship hovers just over the pines
# north of the airfield, which bend in its wash (trace lines `tree`); key 9 at 30 s
# kills the first power-line pole, whose two cables tear loose and fall (`cable` lines), their
# loose ends lying on the ground ten seconds later.
set -euo pipefail
game="$1"
script="$2"
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR="$runtime" XDG_DATA_HOME="$runtime/data"

out=$("$game" --frames 2700 --trace-units 1 --input-script "$script" --play outpost)
printf '%s\n' "$out" | awk '
    # tree <time> <key> <bend degrees>
    $1 == "tree" { trees++; if ($2 < 12) { print "a pine bent before the gunship came: " $0; bad = 1 }
                   if ($4 > 1 && $4 <= 80) bent[$3] = 1 }
    # cable <time> <pole> <loose end z> <ground z>
    $1 == "cable" {
        if ($3 != "WirePole1") { print "a cable of the living pole moved: " $0; bad = 1 }
        if ($2 < 30) { print "a cable fell before key 9: " $0; bad = 1 }
        if ($2 < 31 && $4 - $5 > 100) falling++
        if ($2 >= 40 && $2 < 41) { late++; if ($4 - $5 > 10 || $4 < $5 - 0.01) { print "not down at 40 s: " $0; bad = 1 } } }
    END {
        n = 0; for (k in bent) n++
        if (n < 3) { print "only " n " pines bent"; bad = 1 }
        if (falling != 2) { print falling " cables falling just after key 9, expected 2"; bad = 1 }
        if (late != 2) { print late " cable lines at 40 s, expected 2"; bad = 1 }
        exit bad }' || { echo "forest run failed" >&2; exit 1; }
