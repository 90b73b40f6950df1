#!/usr/bin/env bash
# The player's own take-off: a copy of the outpost whose key 6 lands the gunship; once it stands
# on the ground with its rotor stopped, W and E held lift it off again within 5 s. The trace's
# unit lines give its height.
set -euo pipefail
game=$(realpath "$1")
archiver="$2"
source_dir=$(realpath "$3")
here="$source_dir/Tests/program"
source "$source_dir/Tests/Support/outpost_copy.sh"
outpost_copy "$game" "$archiver" "$source_dir/Data/levels/outpost/data" 6 "StartTakeOffCheck(self)" \
    "$here/outpost_takeoff_check.lua"

out=$(cd "$runtime" && timeout 300 "$game" --data-root "$packed" --play outpost --frames 1500 --frame-time 0.05 \
    --trace-units 1 --input-script "$here/outpost_takeoff.txt")
grep -q '^take-off check: landing$' <<<"$out" || { echo "key 6 did not start the landing: $out" >&2; exit 1; }
grep -q '^helicopter landed player_heli$' <<<"$out" ||
    { echo "the gunship never landed: $(grep '^unit [0-9.]* PlayerEntity ' <<<"$out" | tail -5)" >&2; exit 1; }
# unit <time> <key> <class> <x> <y> <z>
awk '
    $1 == "unit" && $3 == "PlayerEntity" {
        t = $2 + 0; z = $7 + 0
        # Landed and left alone: it stays where it stands until the keys.
        if (t >= 50 && t < 60) { if (!seen || z < low) low = z; if (!seen || z > high) high = z; seen = 1 }
        if (t > 60 && t <= 65 && seen && z > low + 20) lifted = 1
    }
    END {
        if (!seen) { print "no trace of the gunship between 50 and 60 s"; exit 1 }
        if (high - low > 2) { print "the landed gunship moved from " low " to " high " before the keys"; exit 1 }
        if (!lifted) { print "W and E did not lift the gunship 20 over " low " within 5 s"; exit 1 }
    }' <<<"$out" || { grep '^unit [0-9.]* PlayerEntity ' <<<"$out" | awk '$2 >= 45 && $2 <= 70' >&2; exit 1; }
grep -q '^helicopter took off player_heli$' <<<"$out" || { echo "the take-off never finished" >&2; exit 1; }
