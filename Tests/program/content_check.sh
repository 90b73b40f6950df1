#!/usr/bin/env bash
# The content check: on the shipped data it names nothing and passes; on a copy with one
# name taken away it fails (exit code 1) with a line naming what
# went: a sound key or event, a text row, a curve, a picture, a model; and on a copy whose scene
# leaves a body undrawn, puts a unit inside a building or runs a route through one, the line that
# names it.
set -euo pipefail
source_dir=$(realpath "$1")
check="$source_dir/Tools/ContentCheck/valdrake_content.py"

set +e
out=$(python3 "$check" outpost --data "$source_dir/Data" --source "$source_dir")
rc=$?
set -e
[ "$rc" -eq 0 ] && [ -z "$out" ] ||
    { echo "the shipped data's check (exit code $rc) names what does not resolve:" >&2; echo "$out" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Each case: the file to change (below Data), the line to drop (a grep pattern; "sed:" and a sed
# script: the change to make; empty: drop the file itself), and the line the check must print.
cases=(
    "data/skerrow_sounds.txt|^Sound\.Chaff = |sound key Sound.Chaff: not set"
    "data/skerrow_weapons.txt|^GunshipChainGun\.Fire1P = |sound key GunshipChainGun.Fire1P: not set"
    "data/sound/pc/skerrow_soundbank.fev|sed:s|\"name\": \"cockpit/winch_pickup\"|\"name\": \"cockpit/winch_gone\"||sound event cockpit/winch_pickup (Sound.WinchPickup): not in the sound bank"
    "loc/texts.txt|^INGAME_RETURN_AREA	|text id INGAME_RETURN_AREA: no English and Russian line in loc/texts.txt"
    "data/settings.txt|^GUI\.BlackoutFade = |curve GUI.BlackoutFade: not eleven points"
    "data/menu/asset/pc_cursor.dds||texture data\\menu\\asset\\pc_cursor.dds: no file"
    "data/models.json|train_wagon\.Model|model data\\level\\asset\\units\\train_wagon.Model: no file and no entry of data/models.json"
    "levels/outpost/data/level/outpost/outpost.vscene|cargo_plane\.Model|body CargoPlane (Unit_AirPlaneOnPath, entity 29): no model to draw"
    "levels/outpost/data/level/outpost/outpost.vscene|sed:s|\"OutpostTank\", \"position\": \[1400.0, 2250.0,|\"OutpostTank\", \"position\": [1200.0, 900.0,||unit OutpostTank (Unit_LandVehicle, entity 11) at (1200, 900, 25): inside Warehouse (entity 0)"
    "levels/outpost/data/level/outpost/outpost.vscene|sed:s|\[1980.0, -875.0,|[1600.0, -875.0,||path ConvoyRoadRoute, travelled by TankConvoy1 (entity 44): (1980, -150, 35) to (1600, -875, 35) runs inside Warehouse (entity 0)"
)
for entry in "${cases[@]}"; do
    file=${entry%%|*}
    expected=${entry##*|}
    pattern=${entry#*|}
    pattern=${pattern%|*}
    rm -rf "$work/Data"
    cp -rs "$source_dir/Data" "$work/Data"
    rm "$work/Data/$file"
    if [ "${pattern#sed:}" != "$pattern" ]; then
        sed -e "${pattern#sed:}" "$source_dir/Data/$file" >"$work/Data/$file"
        cmp -s "$work/Data/$file" "$source_dir/Data/$file" && { echo "$file: $pattern changes nothing" >&2; exit 1; }
    elif [ -n "$pattern" ]; then
        grep -v -- "$pattern" "$source_dir/Data/$file" >"$work/Data/$file"
        cmp -s "$work/Data/$file" "$source_dir/Data/$file" && { echo "$file: no line matches $pattern" >&2; exit 1; }
    fi
    set +e
    out=$(python3 "$check" outpost --data "$work/Data" --source "$source_dir")
    rc=$?
    set -e
    [ "$rc" -eq 1 ] || { echo "without $file's $pattern: exit code $rc, not 1: $out" >&2; exit 1; }
    grep -qxF -- "$expected" <<<"$out" || { echo "without $file's $pattern: no line \"$expected\" in: $out" >&2; exit 1; }
    [ "$out" = "$expected" ] ||
        { echo "without $file's $pattern: more than the one name: $out" >&2; exit 1; }
done
echo "content check: shipped data resolves; ${#cases[@]} removals named"
