#!/usr/bin/env bash
# The gunner aims at the ground under the nose (Data/input/outpost_gunner_ground.txt, at 800x600 and
# 1920x1080): from the hover where the outpost starts the camera key takes him to the gunner's seat,
# down held tilts the view and fires at the near ground, then up held lifts it as far as it goes.
# The burst lands, all its real shots but two, each within 8 pixels of the crosshair drawn at its
# firing and within 400 of the gunship across the ground, its impacts heard there; in every picture
# from the seat the crosshair's middle stands on neither the own airframe nor the gun's barrel.
# A second argument names a folder the pictures are kept in.
set -euo pipefail
game=$(realpath "$1")
tests=$(realpath "$(dirname "$0")")
inputs=$(realpath "$tests/../../Data/input/outpost_gunner_ground.txt")
keep="${2:+$(realpath "$2")}"
source "$tests/../Support/gl_probe.sh"
picture_folder
skip_without_gl "$game"

# Pictures and draw lists in the seat: tilting down, down through the burst, tilting up, up.
shots=()
for frame in 840 870 930 990 1080 1140 1200 1230; do
    shots+=(--snapshot "$frame:view.$frame.png" --draw-list "$frame:view.$frame.txt")
done
for size in 800x600 1920x1080; do
    timeout 600 "$game" --play outpost --window-size "$size" --frames 1240 --trace-units 0.5 \
        --input-script "$inputs" --audio-trace "$size.audio" "${shots[@]}" >"$size.out"
    python3 "$tests/aim_phases.py" "$size" "$size.out" view - fire:16.2-17.2
    python3 "$tests/aim_landings.py" "$size" "$size.out" "$size.audio" "${size%x*}"
    python3 - "$tests/../Support" "$size" <<'PYTHON'
import glob, math, sys
sys.path.insert(0, sys.argv[1])
from screen_picture import DrawList, Picture
size = sys.argv[2]
failures = []

# Each real landing of the burst, across the ground from where the gunship stood at that line.
at = None
near = []
for line in open(size + ".out"):
    f = line.split()
    if len(f) >= 7 and f[0] == "unit" and f[2] == "PlayerEntity":
        at = (float(f[4]), float(f[5]))
    elif len(f) >= 14 and f[0] == "hit" and f[3] == "GunshipChainGun" and f[13] == "real" and at:
        near.append(math.hypot(float(f[4]) - at[0], float(f[5]) - at[1]))
if not near:
    failures.append("no real shot landed")
elif max(near) > 400:
    failures.append("real shots landed %.0f to %.0f from the gunship, not within 400" % (min(near), max(near)))

def steel(r, g, b):
    # The barrel's grey, lit or in shade; the ground is tan, the sky and the walls bluer.
    return r + g + b < 330 and abs(r - g) <= 8 and 0 <= b - g <= 12

def olive(r, g, b):
    return r + g + b < 240 and 0 <= g - r <= 20 and b < g

for name in sorted(glob.glob("view.*.png")):
    frame = name.split(".")[1]
    marks = DrawList("view.%s.txt" % frame).masks("gunnerview_aim1.dds")
    if not marks:
        failures.append("frame %s: no gunner's crosshair drawn" % frame)
        continue
    mark = marks[-1]
    x, y = mark["x"] + mark["w"] / 2, mark["y"] + mark["h"] / 2
    picture = Picture(name)
    # Points about the middle between the crosshair's own lines.
    step = max(3, round(picture.height / 120))
    points = [(x + dx * k * step, y + dy * k * step) for k in (1, 2) for dx in (-1, 1) for dy in (-1, 1)]
    covered = sum(1 for px, py in points
                  if steel(*picture.pixel(int(px), int(py))[:3]) or olive(*picture.pixel(int(px), int(py))[:3]))
    if covered > 2:
        failures.append("frame %s: the barrel or the airframe stands under the crosshair at %.0f,%.0f (%d of %d points)"
                        % (frame, x, y, covered, len(points)))
for failure in failures:
    print("%s: %s" % (size, failure), file=sys.stderr)
sys.exit(1 if failures else 0)
PYTHON
    if [ -n "$keep" ]; then
        mkdir -p "$keep"
        for frame in 840 990 1230; do cp "view.$frame.png" "$keep/$size-$frame.png"; done
    fi
done
echo "from the gunner's seat the burst lands on the ground under the nose, the crosshair clear of barrel and airframe"
