#!/usr/bin/env bash
# Flying into the power line kills its pole: a copy of the outpost whose key 6 puts the gunship
# in front of WirePole1, which W flies it into. The pole's two cables tear loose (trace `cable`
# lines for WirePole1 only, none before the flight) and lie on the ground ten seconds later.
set -euo pipefail
game=$(realpath "$1")
archiver="$2"
source_dir=$(realpath "$3")
here="$source_dir/Tests/program"
source "$source_dir/Tests/Support/outpost_copy.sh"
outpost_copy "$game" "$archiver" "$source_dir/Data/levels/outpost/data" 6 "StartWireCheck(self)" \
    "$here/outpost_wire_check.lua"

out=$(cd "$runtime" && timeout 300 "$game" --data-root "$packed" --play outpost --frames 900 --frame-time 0.05 \
    --trace-units 1 --input-script "$here/outpost_wire.txt")
grep -q '^wire check: in front of the pole$' <<<"$out" || { echo "key 6 did not move the gunship: $out" >&2; exit 1; }
# cable <time> <pole> <loose end z> <ground z>
awk '
    $1 == "cable" {
        if ($3 != "WirePole1") { print "a cable of another pole moved: " $0; bad = 1 }
        if ($2 < 13) { print "a cable fell before the gunship flew: " $0; bad = 1 }
        if (!first || $2 < first) first = $2
        last = $2; if ($4 - $5 <= 10 && $4 >= $5 - 0.01) down[$2]++
    }
    END {
        if (!first) { print "no cable fell: the pole stands"; exit 1 }
        if (first > 25) { print "the pole fell only at " first " s, after the flight"; bad = 1 }
        if (down[last] != 2) { print "at " last " s " down[last] + 0 " of the 2 cables lie on the ground"; bad = 1 }
        exit bad
    }' <<<"$out" || { grep -E '^(cable|unit [0-9.]* PlayerEntity )' <<<"$out" | head -40 >&2; exit 1; }
