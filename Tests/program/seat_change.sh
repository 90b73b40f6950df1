#!/usr/bin/env bash
# A seat change keeps the aim (Data/input/outpost_seat_change.txt, at 800x600 and 1920x1080): from
# the hover where the outpost starts, a burst from the chase seat at the ground below; right after
# it the camera key and a burst at once from the gunner's seat; right after that the camera key and
# a burst at once from the chase seat again. Each burst lands, all its real shots but two, each
# within 8 pixels of the crosshair drawn at its firing, its impacts heard there; the gunner's
# crosshair stands in the middle of his sight as the seat begins; and each burst after a change
# lands within 60 of where the one before it did. Then from the gunner's seat tilted down onto
# ground nearer than the chase seat can tilt to, a burst, the camera key and a burst at once: the
# chase seat turns toward those landings as far as it tilts, so its burst lands on their bearing
# from the gunship, within the chain gun's reach, not off to a side or behind.
set -euo pipefail
game=$(realpath "$1")
tests=$(realpath "$(dirname "$0")")
inputs=$(realpath "$tests/../../Data/input/outpost_seat_change.txt")
source "$tests/../Support/gl_probe.sh"
picture_folder
skip_without_gl "$game"

for size in 800x600 1920x1080; do
    # The gunner's seat begins at the camera key's step; its crosshair is judged a tenth later.
    timeout 600 "$game" --play outpost --window-size "$size" --frames 1320 --trace-units 0.1 \
        --input-script "$inputs" --audio-trace "$size.audio" --draw-list "942:$size.942.txt" >"$size.out"
    python3 "$tests/aim_phases.py" "$size" "$size.out" "$size" - fire:14.6-15.4 seat:15.6 fire:15.6-16.4 \
        fire:16.6-17.4 fire:18.7-19.5 fire:19.7-20.5
    python3 "$tests/aim_landings.py" "$size" "$size.out" "$size.audio" "${size%x*}"
    python3 - "$size" <<'PYTHON'
import math, statistics, sys
size = sys.argv[1]
height = float(size.split("x")[1])
# The bursts told apart by the crosshair drawn at each shot's firing: the chase seat's stands above
# the middle of the view, the gunner's lower; each seat's bursts by the time of their landings.
bursts = {"chase": [], "gunner": [], "chase again": [], "gunner low": [], "chase after low": []}
gunship = []
for line in open(size + ".out"):
    f = line.split()
    if len(f) >= 7 and f[0] == "unit" and f[2] == "PlayerEntity":
        gunship.append((float(f[1]), float(f[4]), float(f[5])))
    if len(f) < 14 or f[0] != "hit" or f[3] != "GunshipChainGun" or f[13] != "real":
        continue
    t = float(f[1])
    if abs(float(f[10]) - 0.45 * height) < 1.0:
        name = "chase" if t < 16.0 else "chase again" if t < 18.5 else "chase after low"
    else:
        name = "gunner" if t < 17.5 else "gunner low"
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
# Where the gunship hung as the last burst was fired; it hovers, so a tenth either way is the same.
at = min(gunship, key=lambda g: abs(g[0] - 19.7), default=None)
if at and "gunner low" in middle and "chase after low" in middle:
    low, after = middle["gunner low"], middle["chase after low"]
    bearing = lambda p: math.degrees(math.atan2(p[1] - at[2], p[0] - at[1]))
    turn = abs((bearing(after) - bearing(low) + 180.0) % 360.0 - 180.0)
    reach = math.dist(after, at[1:])
    if turn > 10.0:
        failures.append("the chase seat's burst after the low gunner's landed %.0f degrees off its bearing" % turn)
    if reach > 1300.0:
        failures.append("the chase seat's burst after the low gunner's landed %.0f across the ground away" % reach)
for failure in failures:
    print("%s: %s" % (size, failure), file=sys.stderr)
sys.exit(1 if failures else 0)
PYTHON
done
echo "after each seat change the burst fired at once lands where the one before it did"
