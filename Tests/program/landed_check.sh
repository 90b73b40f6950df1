#!/usr/bin/env bash
# Landed as a player lands, from the outpost's start: headless, keys only. Sunk onto the open ground
# between the traffic loop's east road and the watchtower with Q held to the end
# (Data/input/outpost_landed_road.txt), and left there with no key held on the watchtower's
# south-west (Data/input/outpost_landed_tower.txt), the gunship comes down to the ground and stays
# where it landed while the cargo plane goes round (it may creep a few units a second, it is never
# shoved, as it was at up to 480 a second by the plane's undrawn body): nothing it cannot see
# pushes it.
# The same runs, every unit traced four times a second: none stands or drives inside the
# warehouse or the barn (their drawn boxes as the scene turns and places them), the barn's burning
# soldiers aside, who wait hidden in it until it falls.
set -euo pipefail
game=$(realpath "$1")
source_dir=$(realpath "$(dirname "$0")/../..")
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR="$runtime" XDG_DATA_HOME="$runtime/data"
cd "$runtime"

for name in road tower; do
    timeout 600 "$game" --play outpost --frames 4200 --trace-units 0.25 \
        --input-script "$source_dir/Data/input/outpost_landed_$name.txt" >"$name.out"
done

python3 - "$source_dir/Data" <<'PY'
import json, math, os, sys

data = sys.argv[1]
scene = json.load(open(os.path.join(data, "levels", "outpost", "data", "level", "outpost", "outpost.vscene")))
models = {m["path"].lower(): m for m in json.load(open(os.path.join(data, "data", "models.json")))["models"]}

# The level's ground as the game's terrain answers it, read as the content check reads it.
sys.path.insert(0, os.path.join(data, "..", "Tools", "ContentCheck"))
import level_bodies  # noqa: E402
level_ground = level_bodies.Ground(scene["terrain"])


def ground(x, y):
    return level_ground.height(x, y, 0.0)


def footprint(entity):
    """The corners of the entity's drawn box seen from above, turned and placed as the scene does."""
    box = models[entity["model"].lower()]["boundingBox"]
    yaw = math.radians(entity.get("orientation", [0.0, 0.0, 0.0])[0])
    sx, sy = entity.get("scaling", [1.0, 1.0, 1.0])[:2]
    x, y = entity["position"][:2]
    return [(x + math.cos(yaw) * cx * sx - math.sin(yaw) * cy * sy, y + math.sin(yaw) * cx * sx + math.cos(yaw) * cy * sy)
            for cx, cy in ((box["min"][0], box["min"][1]), (box["max"][0], box["min"][1]),
                           (box["max"][0], box["max"][1]), (box["min"][0], box["max"][1]))]


def distance_outside(corners, x, y):
    """How far (x, y) lies outside the convex footprint; 0 or less inside."""
    worst = -math.inf
    for (ax, ay), (bx, by) in zip(corners, corners[1:] + corners[:1]):
        nx, ny = by - ay, ax - bx       # the outward side of a counter-clockwise edge
        length = math.hypot(nx, ny)
        worst = max(worst, ((x - ax) * nx + (y - ay) * ny) / length)
    return worst


buildings = {e["key"]: footprint(e) for e in scene["entities"] if e["key"] in ("Warehouse", "Barn")}
# A unit's half width, from its model's box; the traced line names the unit's key.
half_width = {}
for e in scene["entities"]:
    if e.get("model") and e["class"].startswith("Unit_"):
        box = models[e["model"].lower()]["boundingBox"]
        half_width[e["key"]] = min(box["max"][0] - box["min"][0], box["max"][1] - box["min"][1]) / 2.0
HIDDEN_IN_THE_BARN = "BurningInfantry"
LANDED_BY = 27.0      # seconds: down on the ground by then in both runs
# Where it landed it may settle and creep a few units a second, never be shoved: no more than
# STEP_MOST in any second, and no further than STAYS_WITHIN from where it came down.
STEP_MOST = 30.0
STAYS_WITHIN = 150.0
ON_THE_GROUND = 20.0  # its underside over the ground

bad = []
for name in ("road", "tower"):
    lines = [line.split() for line in open(name + ".out")]
    units = [(float(f[1]), f[2], float(f[4]), float(f[5]), float(f[6])) for f in lines if f and f[0] == "unit"]
    gunship = [(t, x, y, z) for t, key, x, y, z in units if key == "PlayerEntity"]
    landed = [p for p in gunship if p[0] >= LANDED_BY]
    if len(landed) < 150:
        bad.append("%s: %d gunship lines after %.0f s" % (name, len(landed), LANDED_BY))
        continue
    _, lx, ly, lz = landed[0]
    if lz - ground(lx, ly) > ON_THE_GROUND:
        bad.append("%s: at %.0f s the gunship stands %.0f over the ground at (%.0f, %.0f)" %
                   (name, LANDED_BY, lz - ground(lx, ly), lx, ly))
    t, x, y, z = max(landed, key=lambda p: math.hypot(p[1] - lx, p[2] - ly))
    if math.hypot(x - lx, y - ly) > STAYS_WITHIN:
        bad.append("%s: landed at (%.0f, %.0f), the gunship was %.0f away at %.2f s: (%.0f, %.0f, %.0f)" %
                   (name, lx, ly, math.hypot(x - lx, y - ly), t, x, y, z))
    for (t0, x0, y0, _), (t1, x1, y1, z1) in zip(landed, landed[4:]):
        if math.hypot(x1 - x0, y1 - y0) > STEP_MOST * (t1 - t0):
            bad.append("%s: the gunship was shoved %.0f in %.2f s, from (%.0f, %.0f) at %.2f s to (%.0f, %.0f, %.0f)" %
                       (name, math.hypot(x1 - x0, y1 - y0), t1 - t0, x0, y0, t0, x1, y1, z1))
            break
    inside = {}
    for t, key, x, y, z in units:
        if key == HIDDEN_IN_THE_BARN or key not in half_width:
            continue
        for building, corners in buildings.items():
            if distance_outside(corners, x, y) < half_width[key]:
                inside.setdefault((key, building), (t, x, y))
    for (key, building), (t, x, y) in sorted(inside.items()):
        bad.append("%s: %s inside the %s at %.2f s: (%.0f, %.0f)" % (name, key, building.lower(), t, x, y))
    if len({key for _, key, _, _, _ in units}) < 20:
        bad.append("%s: only %d units traced" % (name, len({key for _, key, _, _, _ in units})))
if bad:
    print("\n".join(bad), file=sys.stderr)
    sys.exit(1)
PY
