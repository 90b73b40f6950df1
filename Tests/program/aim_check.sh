#!/usr/bin/env bash
# The gunship's shots land where its crosshair stands: a copy of the outpost whose script answers
# key 6 sets the gunship (invulnerable) before the warehouse's west wall, and the chain gun and the
# missiles fire at it from the chase seat and from the gunner's seat while the gunship turns both
# ways, slides, climbs and sinks, at 800x600 and 1920x1080; then the co-op gunner (the pad, with a
# keyboard pilot, through the menus) fires from his own half of a split screen.
# Every landed shot's trace line, fake chain-gun shots included, gives its hit and the crosshair
# the shooter's HUD drew when it was fired, both on his view of that moment: without a lock a
# chain-gun shot lies within 8 pixels of it and a missile within 2 % of the screen's width; with a
# lock the shot hit the locked unit. Every bullet impact the sound trace hears lies on one of those
# landings, and none splashes as water on the dry outpost.
# In the gunner's seat the crosshair stands inside the sight's frame with the scene ahead around it;
# the co-op gunner's crosshair is drawn in his own view.
# Then, from the gunner's seat, the crosshair sweeps down across a tank set on the ground ahead: the
# aiming locks it as it passes, and every shot fired under the lock hits it.
# A fourth argument names a folder the pictures are kept in.
set -euo pipefail
game=$(realpath "$1")
archiver="$2"
source_dir=$(realpath "$3")
keep="${4:+$(realpath "$4")}"
source "$(dirname "$0")/../Support/gl_probe.sh"
source "$(dirname "$0")/../Support/outpost_copy.sh"
outpost_copy "$game" "$archiver" "$source_dir/Data/levels/outpost/data" 6 "StartAimCheck(self)" \
    "$source_dir/Tests/program/outpost_aim_check.lua"
cd "$runtime"
skip_without_gl "$game"

# Every landing against the crosshair drawn when it was fired, every heard impact on a landing.
check_landings() {
    python3 "$source_dir/Tests/program/aim_landings.py" "$@"
}

# seat size inputs frames chain-gun-frame missile-frame
for run in "chase 800x600 outpost_aim.txt 1500 1000 1190" "chase 1920x1080 outpost_aim.txt 1500 1000 1190" \
    "gunner 800x600 outpost_aim_gunner.txt 1740 1240 1430" "gunner 1920x1080 outpost_aim_gunner.txt 1740 1240 1430"; do
    read -r seat size inputs frames gun missiles <<<"$run"
    name="$seat-$size"
    timeout 600 "$game" --data-root "$packed" --play outpost --window-size "$size" --frames "$frames" \
        --trace-units 0.5 --input-script "$source_dir/Data/input/$inputs" --audio-trace "$name.audio" \
        --snapshot "$gun:$name-gun.png" --snapshot "$missiles:$name-missiles.png" \
        --draw-list "$gun:$name-gun.txt" >"$name.out"
    grep -q '^aim check started$' "$name.out" || { echo "key 6 did not start the check ($name)" >&2; exit 1; }
    for weapon in GunshipChainGun GunshipHellfire; do
        awk -v weapon="$weapon" '$1 == "hit" && $4 == weapon { found = 1 } END { exit found ? 0 : 1 }' "$name.out" ||
            { echo "no landed shot of $weapon ($name)" >&2; exit 1; }
    done
    check_landings "$name" "$name.out" "$name.audio" "${size%x*}"
    [ -s "$name-gun.png" ] && [ -s "$name-missiles.png" ] || { echo "the pictures of $name were not written" >&2; exit 1; }
    if [ "$seat" = gunner ]; then
        python3 - "$support" "$name-gun.png" "$name-gun.txt" <<'PYTHON'
import sys
sys.path.insert(0, sys.argv[1])
from screen_picture import DrawList, Picture
picture = Picture(sys.argv[2])
drawn = DrawList(sys.argv[3])
frames = drawn.masks("gunnerview_bg.dds")
aims = drawn.masks("gunnerview_aim1_02.dds") + drawn.masks("gunnerview_aim1.dds")
if not frames or not aims:
    sys.exit("no gunner frame or gunner crosshair in the draw list")
frame, aim = frames[-1], aims[-1]
cx, cy = aim["x"] + aim["w"] / 2, aim["y"] + aim["h"] / 2
if not (frame["x"] <= cx <= frame["x"] + frame["w"] and frame["y"] <= cy <= frame["y"] + frame["h"]):
    sys.exit("the crosshair's centre %.0f,%.0f lies outside the frame %s" % (cx, cy, frame))
# The scene ahead shows around the crosshair: no dark airframe fills the middle of the view. The
# warehouse's wall ahead, solid and in shade, and the dark hall through its doorway are dark too,
# but blue-grey where the olive airframe is not.
dark = 0
samples = 0
for dy in range(-120, 121, 12):
    for dx in range(-160, 161, 16):
        x, y = int(cx + dx * picture.width / 1280), int(cy + dy * picture.height / 720)
        if 0 <= x < picture.width and 0 <= y < picture.height:
            samples += 1
            r, g, b = picture.pixel(x, y)
            if r + g + b < 150 and b < r + 8 and b < g:
                dark += 1
if samples == 0 or dark > samples // 5:
    sys.exit("%d of %d points around the crosshair are dark" % (dark, samples))
PYTHON
    fi
    if [ -n "$keep" ]; then
        mkdir -p "$keep"
        cp "$name-gun.png" "$name-missiles.png" "$keep/"
    fi
done

# The co-op gunner: his crosshair is drawn in his own view (context 2) and his shots land on it.
name=coop-1920x1080
timeout 600 "$game" --data-root "$packed" --window-size 1920x1080 --frames 2500 --trace-units 0.5 \
    --input-script "$source_dir/Data/input/outpost_aim_coop.txt" --audio-trace "$name.audio" \
    --snapshot "2150:$name.png" --draw-list "2150:$name.txt" >"$name.out"
grep -q '^aim check started$' "$name.out" || { echo "key 6 did not start the check ($name)" >&2; exit 1; }
awk '$1 == "mask" && $3 == "2" && $NF ~ /aim.Crosshair/ { found = 1 } END { exit found ? 0 : 1 }' "$name.txt" ||
    { echo "no crosshair in the co-op gunner's view" >&2; exit 1; }
awk '$1 == "hit" && $4 == "GunshipChainGun" { found = 1 } END { exit found ? 0 : 1 }' "$name.out" ||
    { echo "no landed shot of the co-op gunner" >&2; exit 1; }
# A split view is half the window wide.
check_landings "$name" "$name.out" "$name.audio" 960
if [ -n "$keep" ]; then
    mkdir -p "$keep"
    cp "$name.png" "$keep/"
fi

# size frames locked-frame
for run in "800x600 1380 1230" "1920x1080 1380 1260"; do
    read -r size frames locked <<<"$run"
    name="lock-$size"
    timeout 600 "$game" --data-root "$packed" --play outpost --window-size "$size" --frames "$frames" \
        --trace-units 0.5 --input-script "$source_dir/Data/input/outpost_aim_lock.txt" \
        --snapshot "$locked:$name.png" >"$name.out"
    grep -q '^aim check tank placed$' "$name.out" || { echo "the second key 6 set no tank ($name)" >&2; exit 1; }
    awk -v name="$name" '
        $1 != "hit" || $4 != "GunshipChainGun" || $13 == "-" { next }
        {
            locked++
            if ($13 != "OutpostTank") { printf "%s: the lock fell on %s, not on the tank\n", name, $13 > "/dev/stderr"; bad = 1 }
            if ($12 != $13) { printf "%s: a shot locked on %s hit %s\n", name, $13, $12 > "/dev/stderr"; bad = 1 }
        }
        END {
            if (!locked) { printf "%s: no shot was fired under a lock\n", name > "/dev/stderr"; bad = 1 }
            exit bad
        }' "$name.out"
    [ -s "$name.png" ] || { echo "the picture of $name was not written" >&2; exit 1; }
    if [ -n "$keep" ]; then
        cp "$name.png" "$keep/"
    fi
done
echo "the shots land on the crosshair and on the locked tank"
