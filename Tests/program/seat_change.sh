#!/usr/bin/env bash
# A seat change keeps the aim (Data/input/outpost_seat_change.txt, at 800x600 and 1920x1080): from
# the hover where the outpost starts, a burst from the chase seat at the ground below; right after
# it the camera key and a burst at once from the gunner's seat; right after that the camera key and
# a burst at once from the chase seat again. Each burst lands, all its real shots but two, each
# within 8 pixels of the crosshair drawn at its firing, its impacts heard there; the gunner's
# crosshair stands in the middle of his sight as the seat begins; and each burst after a change
# lands within 60 of where the one before it did.
set -euo pipefail
game=$(realpath "$1")
tests=$(realpath "$(dirname "$0")")
inputs=$(realpath "$tests/../../Data/input/outpost_seat_change.txt")
source "$tests/../Support/gl_probe.sh"
picture_folder
skip_without_gl "$game"

for size in 800x600 1920x1080; do
    # The gunner's seat begins at the camera key's step; its crosshair is judged a tenth later.
    timeout 600 "$game" --play outpost --window-size "$size" --frames 1100 --trace-units 0.1 \
        --input-script "$inputs" --audio-trace "$size.audio" --draw-list "942:$size.942.txt" >"$size.out"
    python3 "$tests/aim_phases.py" "$size" "$size.out" "$size" - fire:14.6-15.4 seat:15.6 fire:15.6-16.4 \
        fire:16.6-17.4
    python3 "$tests/aim_landings.py" "$size" "$size.out" "$size.audio" "${size%x*}"
    python3 - "$size" <<'PYTHON'
import math, statistics, sys
size = sys.argv[1]
height = float(size.split("x")[1])
# The bursts told apart by the crosshair drawn at each shot's firing: the chase seat's stands above
# the middle of the view, the gunner's in it; the two chase bursts by the time of their landings.
bursts = {"chase": [], "gunner": [], "chase again": []}
for line in open(size + ".out"):
    f = line.split()
    if len(f) < 14 or f[0] != "hit" or f[3] != "GunshipChainGun" or f[13] != "real":
        continue
    gunner = abs(float(f[10]) - height / 2) < 1.0
    name = "gunner" if gunner else "chase" if float(f[1]) < 16.0 else "chase again"
    bursts[name].append((float(f[4]), float(f[5])))
failures = []
middle = {}
for name, points in bursts.items():
    if len(points) < 3:
        failures.append("the %s burst landed %d real shots" % (name, len(points)))
    else:
        middle[name] = (statistics.median(p[0] for p in points), statistics.median(p[1] for p in points))
for before, after in (("chase", "gunner"), ("gunner", "chase again")):
    if before in middle and after in middle:
        apart = math.dist(middle[before], middle[after])
        if apart > 60:
            failures.append("the %s burst landed %.0f from where the %s burst did" % (after, apart, before))
for failure in failures:
    print("%s: %s" % (size, failure), file=sys.stderr)
sys.exit(1 if failures else 0)
PYTHON
done
echo "after each seat change the burst fired at once lands where the one before it did"
