#!/usr/bin/env bash
# The gunner looks around (Data/input/outpost_gunner_look.txt, at 800x600 and 1920x1080): after a
# turn in the chase view the camera key takes him to the gunner's seat; the mouse moves his
# crosshair right, then down, and he holds it there; the gunship turns; the camera key takes him
# back. In every frame that shows the sight's frame the crosshair stands inside it and the
# airframe does not darken the view; with the crosshair held right the view turns right (the
# picture slides left); back in the chase view the sight's frame is gone at once.
# A second argument names a folder the pictures are kept in.
set -euo pipefail
game=$(realpath "$1")
inputs=$(realpath "$(dirname "$0")/../../Data/input/outpost_gunner_look.txt")
keep="${2:+$(realpath "$2")}"
support=$(realpath "$(dirname "$0")/../Support")
source "$support/gl_probe.sh"
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR="$runtime" XDG_DATA_HOME="$runtime/data"
cd "$runtime"
skip_without_gl "$game"

# Frames: in the seat after the chase turn; the crosshair just moved right; a second later; moved
# down; after the gunship's turn; two frames after the last camera key.
frames="1050 1095 1155 1200 1330 1422"
for size in 800x600 1920x1080; do
    shots=()
    for frame in $frames; do
        shots+=(--snapshot "$frame:$size-$frame.png" --draw-list "$frame:$size-$frame.txt")
    done
    timeout 600 "$game" --play outpost --window-size "$size" --frames 1423 --input-script "$inputs" \
        "${shots[@]}" >"$size.out"
    python3 - "$support" "$size" $frames <<'PYTHON'
import sys
sys.path.insert(0, sys.argv[1])
from screen_picture import DrawList, Picture
size, frames = sys.argv[2], sys.argv[3:]
seat, held, later, back = frames[:5], frames[1], frames[2], frames[5]
failures = []

def gunner_frame(drawn):
    boxes = drawn.masks("gunnerview_bg.dds")
    return boxes[-1] if boxes else None

def grey_rows(picture):
    # The middle third of the view in 30 rows, a column every 200th of the width.
    step = max(1, picture.width // 200)
    top, height = picture.height // 3, picture.height // 3
    return [[sum(picture.pixel(x, top + height * r // 30)[:3]) for x in range(0, picture.width, step)]
            for r in range(30)], step

def slide(before, after, most):
    # How far the scene moved right from the earlier picture to the later one (left is negative):
    # the shift in sampled columns that best lays the one on the other.
    (rows_a, step), (rows_b, _) = before, after
    best, best_shift = None, 0
    for shift in range(-most, most + 1):
        total = count = 0
        for a, b in zip(rows_a, rows_b):
            for x in range(most, len(a) - most):
                total += abs(a[x] - b[x + shift])
                count += 1
        if best is None or total / count < best:
            best, best_shift = total / count, shift
    return best_shift * step

for frame in seat:
    drawn = DrawList("%s-%s.txt" % (size, frame))
    box = gunner_frame(drawn)
    aims = drawn.masks("gunnerview_aim1.dds")
    if box is None or not aims:
        failures.append("frame %s: no sight frame or gunner crosshair drawn" % frame)
        continue
    aim = aims[-1]
    cx, cy = aim["x"] + aim["w"] / 2, aim["y"] + aim["h"] / 2
    if not (box["x"] <= cx <= box["x"] + box["w"] and box["y"] <= cy <= box["y"] + box["h"]):
        failures.append("frame %s: the crosshair's centre %.0f,%.0f lies outside the sight's frame %.0f,%.0f %.0fx%.0f"
                        % (frame, cx, cy, box["x"], box["y"], box["w"], box["h"]))
    # The airframe seen from the seat is dark olive: it may not fill the middle of the view. The
    # warehouse's walls, solid and in shade, are dark too, but blue-grey.
    picture = Picture("%s-%s.png" % (size, frame))
    dark = samples = 0
    for j in range(15, 86, 5):
        for i in range(15, 86, 5):
            samples += 1
            r, g, b = picture.pixel(picture.width * i // 100, picture.height * j // 100)[:3]
            if r + g + b < 150 and b < r + 8:
                dark += 1
    if dark * 4 > samples:
        failures.append("frame %s: %d of %d points of the view are dark" % (frame, dark, samples))

# Held right of the middle for a second, the crosshair turns the view right by a twentieth of its width
# or more: the scene slides left.
first, second = Picture("%s-%s.png" % (size, held)), Picture("%s-%s.png" % (size, later))
moved = slide(grey_rows(first), grey_rows(second), 40)
if moved > -first.width // 20:
    failures.append("frames %s to %s: the view slid %d pixels with the crosshair held right" % (held, later, moved))

if gunner_frame(DrawList("%s-%s.txt" % (size, back))) is not None:
    failures.append("frame %s: the sight's frame is still drawn after the camera key took the view back" % back)

for failure in failures:
    print("%s: %s" % (size, failure), file=sys.stderr)
sys.exit(1 if failures else 0)
PYTHON
    if [ -n "$keep" ]; then
        mkdir -p "$keep"
        for frame in $frames; do cp "$size-$frame.png" "$keep/"; done
    fi
done
echo "the gunner's crosshair stays in the sight, the view follows it and the airframe stays out"
