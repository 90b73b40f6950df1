#!/usr/bin/env bash
# Every weapon of the outpost's fight fires: a copy of the outpost whose script answers key 6
# brings the gunship (invulnerable), the tank and guard_2 together north-east of the warehouse
# and sets both on the gunship while its chain gun is held. The trace's shots lines name the
# chain gun, the guard's rifle, the tank's cannon and its homing rockets with their bullet
# types; the rockets sound the lock warning and stand on the pilot's incoming-missile list; the
# pictures are written with the tracers and muzzle flashes drawn.
set -euo pipefail
game=$(realpath "$1")
archiver="$2"
source_dir=$(realpath "$3")
source "$(dirname "$0")/../Support/outpost_copy.sh"
outpost_copy "$game" "$archiver" "$source_dir/Data/levels/outpost/data" 6 "StartWeaponsCheck(self)" \
    "$source_dir/Tests/program/outpost_weapons_check.lua"

out=$(cd "$runtime" && timeout 300 "$game" --data-root "$packed" --play outpost --frames 1680 --trace-units 1 \
    --input-script "$source_dir/Data/input/outpost_weapons.txt" \
    --snapshot 1200:one.png --snapshot 1380:two.png --snapshot 1560:three.png)
grep -q '^weapons check started$' <<<"$out" || { echo "key 6 did not start the check: $out" >&2; exit 1; }
for fired in "GunshipChainGun MachineGun" "OutpostRifle InfMachineGun" "OutpostCannon MortarShell" \
    "OutpostTankGun Rocket"; do
    awk -v weapon="${fired% *}" -v type="${fired#* }" '
        $1 == "shots" && $4 == weapon && $5 == type && $6 > 0 { found = 1 }
        END { exit found ? 0 : 1 }' <<<"$out" ||
        { echo "no shots of ${fired}: $(grep '^shots' <<<"$out" | tail -5)" >&2; exit 1; }
done
# The tank's homing rockets sound the gunship's lock warning and are on the pilot's list while they fly.
grep -q '^samlock ' <<<"$out" || { echo "no lock warning sounded" >&2; exit 1; }
awk '$1 == "incoming" && $3 >= 1 { found = 1 } END { exit found ? 0 : 1 }' <<<"$out" ||
    { echo "no incoming missile listed: $(grep '^incoming' <<<"$out" | tail -3)" >&2; exit 1; }
draws=$(sed -n 's/^Mesh buffer draws rendered: \([0-9]*\)$/\1/p' <<<"$out")
[ -n "$draws" ] && [ "$draws" -gt 0 ] || { echo "no sprite batch reached the pictures: '${draws}'" >&2; exit 1; }
for picture in one two three; do
    [ -s "$runtime/$picture.png" ] || { echo "the picture $picture.png was not written" >&2; exit 1; }
done
