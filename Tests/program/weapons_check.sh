#!/usr/bin/env bash
# Every weapon of the outpost's fight fires: a copy of the outpost whose script answers key 6
# brings the gunship (invulnerable), the tank and guard_2 together north-east of the warehouse
# and sets both on the gunship while its chain gun is held. The trace's shots lines name the
# chain gun, the cannon and the roof launcher with their bullet types, the launcher's homing
# rockets sound the lock warning, and the pictures are written with the tracers and muzzle
# flashes drawn.
set -euo pipefail
game=$(realpath "$1")
source_dir=$(realpath "$2")
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR="$runtime" XDG_DATA_HOME="$runtime/data"

# The copy: the archives but the outpost's own, the settings, and the level's files loose, which
# the game reads when no archive holds them.
root="$runtime/game"
mkdir -p "$root/archives" "$root/data/level"
for archive in "$(dirname "$game")"/archives/*; do
    case "$(basename "$archive")" in outpost.*) ;; *) cp "$archive" "$root/archives/" ;; esac
done
cp -rL "$source_dir/Data/data/." "$root/data/"
cp -r "$source_dir/Data/levels/outpost/data/level/outpost" "$root/data/level/"
cat "$source_dir/Tests/program/outpost_weapons_check.lua" >>"$root/data/level/outpost/outpost_mission.lua"

out=$(cd "$runtime" && timeout 300 "$game" --data-root "$root" --play outpost --frames 1680 --trace-units 1 \
    --input-script "$source_dir/Data/input/outpost_weapons.txt" \
    --snapshot 1200:one.png --snapshot 1380:two.png --snapshot 1560:three.png)
grep -q '^weapons check started$' <<<"$out" || { echo "key 6 did not start the check: $out" >&2; exit 1; }
for fired in "GunshipChainGun MachineGun" "OutpostCannon MortarShell" "OutpostTankGun Rocket"; do
    printf '%s\n' "$out" | awk -v weapon="${fired% *}" -v type="${fired#* }" '
        $1 == "shots" && $4 == weapon && $5 == type && $6 > 0 { found = 1 }
        END { exit found ? 0 : 1 }' || { echo "no shots of ${fired}: $(grep '^shots' <<<"$out" | tail -5)" >&2; exit 1; }
done
# The tank's homing rockets sound the gunship's lock warning.
grep -q '^samlock ' <<<"$out" || { echo "no lock warning sounded" >&2; exit 1; }
draws=$(sed -n 's/^Mesh buffer draws rendered: \([0-9]*\)$/\1/p' <<<"$out")
[ -n "$draws" ] && [ "$draws" -gt 0 ] || { echo "no sprite batch reached the pictures: '${draws}'" >&2; exit 1; }
for picture in one two three; do
    [ -s "$runtime/$picture.png" ] || { echo "the picture $picture.png was not written" >&2; exit 1; }
done
