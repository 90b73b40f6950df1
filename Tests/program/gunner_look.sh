#!/usr/bin/env bash
# The gunner looks around (Data/input/outpost_gunner_look.txt, at 800x600 and 1920x1080): after a
# turn in the chase view the camera key takes him to the gunner's seat; the mouse nudges his
# crosshair right and lets go, later down and lets go; then it pushes on against the sight's right
# edge; the gunship turns; the camera key takes him back. In every frame that shows the sight's
# frame the crosshair stands inside it and the airframe does not darken the view. After the nudge
# right the view turns right (the picture slides left); within two seconds of each nudge the view
# rests, the objective marker still, with the crosshair back in the sight's middle on what it
# pointed at; pushed against the edge, the view keeps turning. Back in the chase view the sight's
# frame is gone at once.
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

# Frames: in the seat after the chase turn; the crosshair just nudged right; a second later; two
# seconds after the nudge and half a second later; nudged down; two seconds after that and a little
# later; pushed against the edge for one, one and a half and two seconds; after the gunship's turn;
# two frames after the last camera key.
# Pictures are taken where the view's own pixels are judged, draw lists at every frame.
frames="1050 1095 1155 1200 1228 1260 1335 1348 1410 1440 1470 1620 1662"
pictured="1050 1095 1155 1260 1440 1620"
for size in 800x600 1920x1080; do
    shots=()
    for frame in $frames; do
        shots+=(--draw-list "$frame:$size-$frame.txt")
    done
    for frame in $pictured; do
        shots+=(--snapshot "$frame:$size-$frame.png")
    done
    timeout 600 "$game" --play outpost --window-size "$size" --frames 1663 --input-script "$inputs" \
        "${shots[@]}" >"$size.out"
    python3 - "$support" "$size" $frames <<'PYTHON'
import os, sys
sys.path.insert(0, sys.argv[1])
from screen_picture import DrawList, Picture
size, frames = sys.argv[2], sys.argv[3:]
seat, nudged, later, back = frames[:-1], frames[1], frames[2], frames[-1]
rests = [(frames[3], frames[4]), (frames[6], frames[7])]
pushed = frames[8:11]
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
    if not os.path.exists("%s-%s.png" % (size, frame)):
        continue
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

def centre(box):
    return box["x"] + box["w"] / 2, box["y"] + box["h"] / 2

# Nudged right of the middle, the crosshair turns the view right by a twentieth of its width or more
# within a second: the scene slides left.
first, second = Picture("%s-%s.png" % (size, nudged)), Picture("%s-%s.png" % (size, later))
moved = slide(grey_rows(first), grey_rows(second), 40)
if moved > -first.width // 20:
    failures.append("frames %s to %s: the view slid %d pixels after the crosshair was nudged right" % (nudged, later, moved))

# Two seconds after a nudge the view rests: the objective marker stands still and the crosshair is
# back in the middle of the sight.
def objective_marker(frame):
    # The warehouse's objective marker, where the scene shows it; it stands on the screen's edge
    # when the warehouse is out of view.
    marks = [i for i in DrawList("%s-%s.txt" % (size, frame)).items if i["kind"] == "mask" and "objmarker" in i["texture"]]
    return centre(marks[-1]) if marks else None

for early, late in rests:
    marks = [objective_marker(frame) for frame in (early, late)]
    if not all(marks):
        failures.append("frames %s and %s: the objective marker is not in view" % (early, late))
    else:
        (ax, ay), (bx, by) = marks
        if abs(ax - bx) > 1.5 or abs(ay - by) > 1.5:
            failures.append("frames %s to %s, no input: the objective marker moved from %.1f,%.1f to %.1f,%.1f"
                            % (early, late, ax, ay, bx, by))
    drawn = DrawList("%s-%s.txt" % (size, late))
    box, aims = gunner_frame(drawn), drawn.masks("gunnerview_aim1.dds")
    if box is not None and aims:
        (ax, ay), (mx, my) = centre(aims[-1]), centre(box)
        if abs(ax - mx) > 2 or abs(ay - my) > 2:
            failures.append("frame %s: at rest the crosshair stands at %.0f,%.0f, the sight's middle at %.0f,%.0f"
                            % (late, ax, ay, mx, my))

# Pushed on against the sight's right edge the crosshair stays by it and the view keeps turning right.
for frame in pushed:
    drawn = DrawList("%s-%s.txt" % (size, frame))
    box, aims = gunner_frame(drawn), drawn.masks("gunnerview_aim1.dds")
    if box is not None and aims and centre(aims[-1])[0] < box["x"] + box["w"] * 0.85:
        failures.append("frame %s: pushed right, the crosshair stands at %.0f in the sight %.0f..%.0f"
                        % (frame, centre(aims[-1])[0], box["x"], box["x"] + box["w"]))
marked = [objective_marker(frame) for frame in pushed]
for (a, b), (fa, fb) in zip(zip(marked, marked[1:]), zip(pushed, pushed[1:])):
    if a is None or b is None:
        failures.append("frames %s and %s: the objective marker is not in view" % (fa, fb))
    elif b[0] - a[0] > -first.width / 40:
        failures.append("frames %s to %s: the objective marker moved from x %.1f to %.1f with the crosshair pushed right"
                        % (fa, fb, a[0], b[0]))

if gunner_frame(DrawList("%s-%s.txt" % (size, back))) is not None:
    failures.append("frame %s: the sight's frame is still drawn after the camera key took the view back" % back)

for failure in failures:
    print("%s: %s" % (size, failure), file=sys.stderr)
sys.exit(1 if failures else 0)
PYTHON
    if [ -n "$keep" ]; then
        mkdir -p "$keep"
        for frame in $pictured; do cp "$size-$frame.png" "$keep/"; done
    fi
done
echo "the gunner's crosshair stays in the sight, the view follows it and rests, and the airframe stays out"
