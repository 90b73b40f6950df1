#!/usr/bin/env bash
# Sinking as a player sinks, from the outpost's start: headless, keys only.
# Beside the barn (Data/input/outpost_sink.txt), with the barn ahead of the nose and the traffic car
# coming up behind, holding Q never raises the gunship and it comes down to the ground under it (its
# tail boom may come to rest on the car stopped under it, 11 over the ground).
# Sunk onto the south road's side (Data/input/outpost_sink_road.txt) with Q
# held while the traffic car comes round, the car never carries the gunship along its road. Sunk with
# a wing over the pines (Data/input/outpost_sink_pines.txt), it rests on the treetop and holds the
# height it was left at.
set -euo pipefail
game=$(realpath "$1")
source_dir=$(realpath "$(dirname "$0")/../..")
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR="$runtime" XDG_DATA_HOME="$runtime/data"
cd "$runtime"

timeout 600 "$game" --play outpost --frames 2000 --trace-units 0.25 \
    --input-script "$source_dir/Data/input/outpost_sink.txt" >barn.out
timeout 600 "$game" --play outpost --frames 3800 --trace-units 0.25 \
    --input-script "$source_dir/Data/input/outpost_sink_road.txt" >road.out
timeout 600 "$game" --play outpost --frames 2000 --trace-units 0.25 \
    --input-script "$source_dir/Data/input/outpost_sink_pines.txt" >pines.out

python3 - "$source_dir/Data/levels/outpost/data/level/outpost/outpost.vscene" barn.out road.out pines.out <<'PY'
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
barn = gunship(sys.argv[2])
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
road = [p for p in gunship(sys.argv[3]) if 25.0 <= p[0] <= 70.0]
for a in road:
    later = [b for b in road if a[0] + 1.0 - 1e-6 <= b[0]]
    if later and math.hypot(later[0][1] - a[1], later[0][2] - a[2]) > 40.0:
        b = later[0]
        bad.append("on the road's side the gunship was carried from (%.0f, %.0f) to (%.0f, %.0f) between %.2f and "
                   "%.2f s with Q held" % (a[1], a[2], b[1], b[2], a[0], b[0]))
        break
# Over the pines, Q held from 18.25 s to 28.25 s, then left alone: never rising.
pines = [p for p in gunship(sys.argv[4]) if 18.75 <= p[0]]
for (t0, _, _, z0), (t1, _, _, z1) in zip(pines, pines[1:]):
    if z1 > z0 + 3.0:
        bad.append("over the pines the gunship rose from %.0f to %.0f between %.2f and %.2f s" % (z0, z1, t0, t1))
        break
if not pines or pines[-1][0] < 33.0:
    bad.append("over the pines: the gunship's lines end before 33 s")
if len(road) < 100:
    bad.append("on the road's side: %d gunship lines while Q was held" % len(road))
for problem in bad:
    print(problem, file=sys.stderr)
sys.exit(1 if bad else 0)
PY
echo "holding Q never raises the gunship, it comes down to the ground, and the car never carries it"
