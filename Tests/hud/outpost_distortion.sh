#!/usr/bin/env bash
# A copy of the outpost whose script lets key 6 take the player's gunship to a fifth of its health:
# below the near-death share the low-health view comes on, and the HUD's radar, aims and turbo
# meter are drawn with the distortion technique; before the key nothing is.
set -euo pipefail
game="$1"
archiver="$2"
level_data="$3"
source "$(dirname "$0")/../Support/outpost_copy.sh"
outpost_copy "$game" "$archiver" "$level_data" 6 "self:SetHealth('player_heli', 20, false)"
# The shader libraries sit beside the program, not in the archives.
ln -s "$(cd "$(dirname "$game")" && pwd)/shaders" "$packed/shaders"

# Enter at the title, then key 6 about twelve seconds into the level.
printf '9.5 key CT_KB_ENTER down\n9.6 key CT_KB_ENTER up\n22.0 key CT_KB_6 down\n22.2 key CT_KB_6 up\n' \
    >"$runtime/hurt.txt"
"$game" --data-root "$packed" --play outpost --input-script "$runtime/hurt.txt" --frames 1400 \
    --draw-list 1300:"$runtime/before.txt" --draw-list 1390:"$runtime/after.txt" >"$runtime/out.txt"
grep -q '^Mission result: running$' "$runtime/out.txt" || { echo "the mission ended early" >&2; exit 1; }
if grep -q ' DistortVisual$' "$runtime/before.txt"; then
    echo "a mask was distorted before the hit" >&2
    exit 1
fi
grep -q -E '^mask 800 .*gui\\radar\\RadarBase\.dds DistortVisual$' "$runtime/after.txt" ||
    { echo "the radar is not distorted at a fifth of the health" >&2; exit 1; }
grep -q -E '^mask 750 .*gui\\radar\\RadarFlare0[0-5]\.dds DistortVisual$' "$runtime/after.txt" ||
    { echo "the turbo meter is not distorted" >&2; exit 1; }
if grep -q -E '^mask 1100 .* DistortVisual$' "$runtime/after.txt"; then
    echo "a unit marker, not on the distortion list, was distorted" >&2
    exit 1
fi
echo "the low-health view distorts the HUD"
