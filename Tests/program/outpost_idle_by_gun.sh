#!/usr/bin/env bash
# A player who flies to the rocket emplacement by the warehouse and fires nothing does not win:
# the gun fires at the gunship and none of its rockets bursts on the warehouse, which stands
# until the gunship falls or the run ends.
set -euo pipefail
game="$1"
inputs="$2"
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR="$runtime" XDG_DATA_HOME="$runtime/data"
cd "$runtime"

"$game" --play outpost --frames 4200 --input-script "$inputs/outpost_idle_by_gun.txt" --trace-units 1 \
    --audio-trace sound.txt > out.txt
! grep -q '^Mission result: won$' out.txt || { echo "won without a shot" >&2; exit 1; }
# The gunship was left south of the gun, and stayed there while it flew.
awk '$1 == "unit" && $3 == "PlayerEntity" && $2 >= 34 {
        n++; if (($5 - 1700) ^ 2 + ($6 + 830) ^ 2 > 400 ^ 2) { print "the gunship is at " $5 " " $6 > "/dev/stderr"; far = 1 } }
     END { exit (n > 0 && !far) ? 0 : 1 }' out.txt || { echo "the gunship was not left near (1700, -830)" >&2; exit 1; }
# The gun fired its rockets at it.
awk '$1 == "shots" && $3 == "Gun1" && $4 == "Gun1Rockets" && $6 >= 3 { rockets = 1 }
     END { exit rockets ? 0 : 1 }' out.txt || { echo "the gun fired fewer than three rockets" >&2; exit 1; }
# No burst on a building within the warehouse's walls (x 0 to 1600, y -600 to 1800).
if awk '$2 == "play" && $3 ~ /^impact\/explosion_/ && $4 > -50 && $4 < 1650 && $5 > -650 && $5 < 1850 { found = 1; print }
        END { exit found ? 0 : 1 }' sound.txt >&2; then
    echo "rounds burst on the warehouse" >&2
    exit 1
fi
echo "the gun fired at the idle gunship; the warehouse stood"
