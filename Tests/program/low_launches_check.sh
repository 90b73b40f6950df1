#!/usr/bin/env bash
# Rockets and missiles from the lowest hovers, played from the outpost's start as a player plays
# (Data/input/outpost_low_launches.txt, at 800x600 and 1920x1080). Sunk as low as it goes at the
# start, the gunship rests on the dump truck parked there, never inside the drawn truck; from there,
# from the same place turned toward the truck's length, from the open ground east of it and low over
# the pond, every salvo of the pods and every missile lands on the crosshair drawn at its firing,
# ahead of the airframe, and is heard where its `hit` line puts it (on the open ground the flak nest's
# bursts are heard too, so there only where they land counts).
# A second argument names a folder the pictures are kept in.
set -euo pipefail
game=$(realpath "$1")
inputs=$(realpath "$(dirname "$0")/../../Data/input/outpost_low_launches.txt")
tests=$(realpath "$(dirname "$0")")
scene="$tests/../../Data/levels/outpost/data/level/outpost/outpost.vscene"
models=$(realpath "$(dirname "$game")/../models")
keep="${2:+$(realpath "$2")}"
source "$tests/../Support/gl_probe.sh"
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR="$runtime" XDG_DATA_HOME="$runtime/data"
cd "$runtime"
skip_without_gl "$game"

# The truck (outpost.vscene: DumpTruck at z 25, its model 38 high at scale 5): the top of its box,
# and its box's footprint as centre, heading in degrees, half length and half width.
truck=(-2250 -2420 210 275 65 215)

for size in 800x600 1920x1080; do
    name="low-$size"
    # Pictures: the salvoes on the truck, turned along it, on the open ground and over the pond.
    timeout 600 "$game" --play outpost --window-size "$size" --frames 3240 --trace-units 0.5 \
        --input-script "$inputs" --audio-trace "$name.audio" \
        --snapshot "1290:$name-truck.png" --snapshot "1650:$name-along.png" --snapshot "2420:$name-open.png" \
        --snapshot "3090:$name-pond.png" >"$name.out"
    # Resting on the truck, the gunship's underside (its origin) never sinks into the truck as drawn:
    # over the truck's footprint it stays above the drawn truck's highest triangle under it.
    python3 - "$name" "$name.out" "$tests" "$scene" "$models" "${truck[@]}" <<'PY'
import math, sys
name, out, tests, scene, models = sys.argv[1:6]
sys.path.insert(0, tests)
from drawn_surface import Level, height_under
cx, cy, heading, half_length, half_width, top = map(float, sys.argv[6:])
a = math.radians(heading)
lines = [line.split() for line in open(out)]
truck = Level(scene, models, lines).drawn("DumpTruck")
bad = []
for f in lines:
    if len(f) >= 7 and f[0] == "unit" and f[2] == "PlayerEntity" and 14.5 <= float(f[1]) <= 31.5:
        x, y, z = map(float, f[4:7])
        along = (x - cx) * math.cos(a) + (y - cy) * math.sin(a)
        across = -(x - cx) * math.sin(a) + (y - cy) * math.cos(a)
        drawn = height_under(x, y, top + 1.0, truck) if abs(along) <= half_length and abs(across) <= half_width else None
        if drawn is not None and z < drawn - 0.5:
            bad.append("%s: at %s the gunship's underside stood at %.1f, inside the drawn truck (its top %.1f there)" %
                       (name, f[1], z, drawn))
for problem in bad[:5]:
    print(problem, file=sys.stderr)
sys.exit(1 if bad else 0)
PY
    python3 "$tests/landings_heard.py" "$name" "$name.out" "$name.audio" "$name" "${size%x*}" \
        GunshipRockets:20.5-22.5x3 GunshipHellfire:22.5-26.0x2 GunshipRockets:26.5-28.5x3 GunshipHellfire:28.5-31.5x2 \
        GunshipRockets:39.0-41.0x3 GunshipHellfire:40.5-43.5x2 GunshipRockets:51.0-53.5x3 \
        heard:20.5-31.5 heard:51.0-53.5
    for picture in truck along open pond; do
        [ -s "$name-$picture.png" ] || { echo "the picture $name-$picture.png was not written" >&2; exit 1; }
    done
    if [ -n "$keep" ]; then
        mkdir -p "$keep"
        cp "$name"-*.png "$keep/"
    fi
done
echo "from every lowest hover the rockets and missiles land on the crosshair, heard there"
