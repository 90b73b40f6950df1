#!/usr/bin/env bash
# Sinking as a player sinks, from the outpost's start: headless, keys only.
# Beside the barn (Data/input/outpost_sink.txt), with the barn ahead of the nose and the traffic car
# coming up behind, holding Q never raises the gunship and it comes down to the ground under it (its
# tail boom may come to rest on the car stopped under it, 11 over the ground).
# Sunk onto the south road's side (Data/input/outpost_sink_road.txt) with Q
# held while the traffic car comes round, the car never carries the gunship along its road. Sunk with
# a wing over the pines (Data/input/outpost_sink_pines.txt), it rests on the treetop and holds the
# height it was left at.
# Left alone after Q (Data/input/outpost_hold_*.txt: on the open ground east of the start, with the
# tail boom over the dump truck's side, a wing over the truck's end, a wing over the pines, on the
# traffic loop's east road and at its north-east corner while the car comes under it, with its nose
# or a wing in the pines), it never stands higher while Q is held than where Q was pressed, and it
# holds the height it was left at: it rises no more than 3 in any 3 s. Flown north and left alone without Q or
# E (outpost_hold_braked.txt), it never climbs on its own.
set -euo pipefail
game=$(realpath "$1")
source_dir=$(realpath "$(dirname "$0")/../..")
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR="$runtime" XDG_DATA_HOME="$runtime/data"
cd "$runtime"

# A run of Data/input/outpost_NAME.txt for FRAMES frames, its units' lines in NAME.out.
run() {
    timeout 600 "$game" --play outpost --frames "$2" --trace-units 0.25 \
        --input-script "$source_dir/Data/input/outpost_$1.txt" >"$1.out"
}
run sink 2000
run sink_road 3800
run sink_pines 2000
run hold_open 2520
run hold_truck 2400
run hold_south 2340
run hold_pines 2340
run hold_loop 2640
run hold_corner 2880
run hold_braked 2100
run hold_nose 2000
run hold_beside 2000

python3 - "$source_dir/Data/levels/outpost/data/level/outpost/outpost.vscene" <<'PY'
import json, math, sys

# The level's ground: its terrain grid, bilinear in each cell (as the game's terrain answers).
terrain = json.load(open(sys.argv[1]))["terrain"]
ox, oy = terrain["origin"]
cells = terrain["sectorCount"][0] * terrain["cellsPerSector"]
size = terrain["sectorSize"] / terrain["cellsPerSector"]
heights = terrain["heights"]


def ground(x, y):
    gx, gy = (x - ox) / size, (y - oy) / size
    i, j = min(int(gx), cells - 1), min(int(gy), cells - 1)
    u, v = gx - i, gy - j
    h = lambda a, b: heights[b * (cells + 1) + a]
    return h(i, j) * (1 - u) * (1 - v) + h(i + 1, j) * u * (1 - v) + h(i, j + 1) * (1 - u) * v + h(i + 1, j + 1) * u * v


def gunship(out):
    rows = [line.split() for line in open(out)]
    return [tuple(map(float, (f[1], f[4], f[5], f[6]))) for f in rows
            if len(f) >= 7 and f[0] == "unit" and f[2] == "PlayerEntity"]


bad = []
# Beside the barn, Q held from 22.76 s to 32.76 s.
barn = gunship("sink.out")
held = [p for p in barn if 23.25 <= p[0] <= 32.75]
for (t0, _, _, z0), (t1, _, _, z1) in zip(held, held[1:]):
    if z1 > z0 + 3.0:
        bad.append("beside the barn the gunship rose from %.0f to %.0f between %.2f and %.2f s with Q held" %
                   (z0, z1, t0, t1))
        break
if held:
    t, x, y, z = held[-1]
    if z - ground(x, y) > 15.0:
        bad.append("beside the barn the gunship stopped %.0f over the ground at (%.0f, %.0f) with Q held" %
                   (z - ground(x, y), x, y))
else:
    bad.append("beside the barn: no gunship lines while Q was held")

# On the road's side, Q held from 20.05 s to 70 s: never carried along at the car's pace.
road = [p for p in gunship("sink_road.out") if 25.0 <= p[0] <= 70.0]
for a in road:
    later = [b for b in road if a[0] + 1.0 - 1e-6 <= b[0]]
    if later and math.hypot(later[0][1] - a[1], later[0][2] - a[2]) > 40.0:
        b = later[0]
        bad.append("on the road's side the gunship was carried from (%.0f, %.0f) to (%.0f, %.0f) between %.2f and "
                   "%.2f s with Q held" % (a[1], a[2], b[1], b[2], a[0], b[0]))
        break
# Over the pines, Q held from 18.25 s to 28.25 s, then left alone: never rising.
pines = [p for p in gunship("sink_pines.out") if 18.75 <= p[0] <= 33.25]
for (t0, _, _, z0), (t1, _, _, z1) in zip(pines, pines[1:]):
    if z1 > z0 + 3.0:
        bad.append("over the pines the gunship rose from %.0f to %.0f between %.2f and %.2f s" % (z0, z1, t0, t1))
        break
if not pines or pines[-1][0] < 33.0:
    bad.append("over the pines: the gunship's lines end before 33 s")
if len(road) < 100:
    bad.append("on the road's side: %d gunship lines while Q was held" % len(road))

# Q held from the first time to the second, then left alone to the end of the run: while held it
# never rises, and after it, it rises no more than 3 in any 3 s.
for name, where, down, up in (("hold_open", "on the open ground", 20.0, 30.0),
                              ("hold_truck", "over the truck's side", 18.0, 28.0),
                              ("hold_south", "over the truck's end", 17.0, 27.0),
                              ("hold_pines", "over the pines", 17.0, 27.0),
                              ("hold_loop", "on the loop's east road", 22.0, 32.0),
                              ("hold_corner", "at the loop's corner", 24.0, 42.0),
                              ("hold_nose", "with its nose in the pines", 17.5, 25.0),
                              ("hold_beside", "with its wing in the pines", 17.5, 27.0)):
    track = gunship(name + ".out")
    pressed = [p for p in track if p[0] <= down]
    held = [p for p in track if down + 0.5 <= p[0] <= up]
    top = max(held, key=lambda p: p[3], default=None)
    if pressed and top and top[3] > pressed[-1][3] + 3.0:
        bad.append("%s the gunship stood at %.0f at %.2f s with Q held from %.0f" % (where, top[3], top[0], pressed[-1][3]))
    for (t0, _, _, z0), (t1, _, _, z1) in zip(held, held[1:]):
        if z1 > z0 + 3.0:
            bad.append("%s the gunship rose from %.0f to %.0f between %.2f and %.2f s with Q held" %
                       (where, z0, z1, t0, t1))
            break
    left = [p for p in track if up <= p[0]]
    rise = max(((b[3] - a[3], a, b) for a in left for b in left if a[0] < b[0] <= a[0] + 3.0 + 1e-6),
               default=None)
    if rise is None or left[-1][0] < up + 5.0:
        bad.append("%s: the gunship's lines end before %.0f s" % (where, up + 5.0))
    elif rise[0] > 3.0:
        bad.append("%s the gunship rose from %.1f to %.1f between %.2f and %.2f s, left alone" %
                   (where, rise[1][3], rise[2][3], rise[1][0], rise[2][0]))
opened = [p for p in gunship("hold_open.out") if 29.0 <= p[0] <= 30.0]
if not opened or max(z - ground(x, y) for _, x, y, z in opened) > 15.0:
    bad.append("on the open ground the gunship did not come down within 15 of the ground with Q held")

# Without Q or E it never climbs on its own: once the flight's keys are let go, it stands no more
# than 3 over where it hovered at the start (a pine it flew into may have lifted it on the way) and
# rises no more than 3 in any 3 s.
braked = gunship("hold_braked.out")
start = [p for p in braked if p[0] <= 12.5]
left = [p for p in braked if 24.0 <= p[0]]
if not start or not left or braked[-1][0] < 33.0:
    bad.append("flown north: the gunship's lines end before 33 s")
else:
    top = max(left, key=lambda p: p[3])
    rise = max((b[3] - a[3], a, b) for a in left for b in left if a[0] < b[0] <= a[0] + 3.0 + 1e-6)
    if top[3] > start[-1][3] + 3.0 or rise[0] > 3.0:
        bad.append("flown north and left alone without Q or E the gunship stood at %.0f at %.2f s (%.0f at the "
                   "start) and rose %.1f between %.2f and %.2f s" %
                   (top[3], top[0], start[-1][3], rise[0], rise[1][0], rise[2][0]))
for problem in bad:
    print(problem, file=sys.stderr)
sys.exit(1 if bad else 0)
PY
echo "holding Q never raises the gunship, it comes down to what is under it and holds that height, and the car never carries it"
