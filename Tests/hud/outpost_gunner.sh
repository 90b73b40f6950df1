#!/usr/bin/env bash
# The gunner's frame over the outpost: in the chase view no gunner mask is drawn; once the
# camera key has stepped the gunship's camera to its gunner seat the frame's background and
# its gadgets are in the draw list and the chase view's vignette stays.
# A --setting line giving that seat the plain view takes the frame away.
set -euo pipefail
game="$1"
inputs="$2"
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR="$runtime" XDG_DATA_HOME="$runtime/data"

"$game" --play outpost --input-script "$inputs/outpost_gunner.txt" --frames 1260 \
    --draw-list 880:"$runtime/chase.txt" --draw-list 1250:"$runtime/gunner.txt" >"$runtime/out.txt"
grep -q '^Mission result: running$' "$runtime/out.txt" || { echo "the mission ended early" >&2; exit 1; }
grep -q '^Active camera: PlayerTPSCamera$' "$runtime/out.txt" || { echo "not the player's camera at the end" >&2; exit 1; }
if grep -q -E 'gui\\camera\\(gunner|sniper|satellite)view_' "$runtime/chase.txt"; then
    echo "a view frame before the camera key" >&2
    exit 1
fi
list="$runtime/gunner.txt"
grep -q -E '^mask 1050 .*gui\\camera\\gunnerview_bg\.dds$' "$list" || { echo "no gunner frame" >&2; exit 1; }
for gadget in 1 2 5; do
    grep -q -E "^mask 1070 .*gui\\\\camera\\\\gunnerview_gadget${gadget}\\.dds$" "$list" ||
        { echo "no gunner gadget $gadget" >&2; exit 1; }
done
grep -q -E '^mask 1250 .*gui\\camera\\vignette\.dds$' "$list" || { echo "no vignette" >&2; exit 1; }
if grep -q -E 'gui\\camera\\(sniper|satellite)view_' "$list"; then
    echo "a sniper or satellite mask in the gunner's view" >&2
    exit 1
fi
# A settings line from the command line reaches the unit class: the same seat with the chase
# view's displays shows no frame.
"$game" --play outpost --input-script "$inputs/outpost_gunner.txt" --frames 1260 \
    --setting PlayerGunship.Camera_2_CameraGUI=Normal --draw-list 1250:"$runtime/normal.txt" >"$runtime/out2.txt"
grep -q '^Mission result: running$' "$runtime/out2.txt" || { echo "the mission ended early (setting)" >&2; exit 1; }
if grep -q -E 'gui\\camera\\(gunner|sniper|satellite)view_' "$runtime/normal.txt"; then
    echo "--setting PlayerGunship.Camera_2_CameraGUI=Normal did not reach the gunship's camera" >&2
    exit 1
fi
grep -q -E '^mask 1250 .*gui\\camera\\vignette\.dds$' "$runtime/normal.txt" || { echo "no vignette (setting)" >&2; exit 1; }
echo "the gunner's frame is on the screen"
