#!/usr/bin/env bash
# A soldier inside a tank dies with it: a copy of the outpost whose key 6 sends guard_4 into the
# tank enemy_tank and brings the tank down once he is in. The script's kill events name the tank,
# then the soldier, each once.
set -euo pipefail
game=$(realpath "$1")
archiver="$2"
source_dir=$(realpath "$3")
here="$source_dir/Tests/program"
source "$source_dir/Tests/Support/outpost_copy.sh"
outpost_copy "$game" "$archiver" "$source_dir/Data/levels/outpost/data" 6 "StartTankCrewCheck(self)" \
    "$here/outpost_tank_crew_check.lua"

out=$(cd "$runtime" && timeout 300 "$game" --data-root "$packed" --play outpost --frames 2400 --frame-time 0.05 \
    --input-script "$here/outpost_tank_crew.txt")
grep -q '^tank crew check started$' <<<"$out" || { echo "key 6 did not start the check: $out" >&2; exit 1; }
grep -q '^guard_4 entered enemy_tank$' <<<"$out" || { echo "guard_4 never got into the tank" >&2; exit 1; }
kills=$(grep -E '^killed (guard_4|enemy_tank)$' <<<"$out" | tr '\n' ' ')
[ "$kills" = "killed enemy_tank killed guard_4 " ] ||
    { echo "the tank and its crew were not killed in turn, once each: '$kills'" >&2; exit 1; }
