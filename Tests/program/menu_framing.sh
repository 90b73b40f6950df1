#!/usr/bin/env bash
# The menu camera frames what each screen is about, at 800x600 and 1920x1080
# (Data/input/menu_armament_back.txt): the armament screen shows its helicopter beside the lines,
# with no airframe filling the lines' third of the picture; back on the missions the outpost's
# blue-grey warehouse stands in the right third, clear of the lines; and each Esc selects the
# line the player left by (OUTPOST on the missions, MISSIONS on the main menu).
set -euo pipefail
game=$(realpath "$1")
inputs=$(realpath "$(dirname "$0")/../../Data/input/menu_armament_back.txt")
source "$(dirname "$0")/../Support/gl_probe.sh"
picture_folder
skip_without_gl "$game"

for size in 800x600 1920x1080; do
    "$game" --input-script "$inputs" --window-size "$size" --frames 1561 \
        --snapshot "1000:$size-armament.png" --draw-list "1000:$size-armament.txt" \
        --snapshot "1490:$size-missions.png" --draw-list "1490:$size-missions.txt" \
        --draw-list "1560:$size-main.txt" >"$size.out" 2>"$size.err" || { cat "$size.err" >&2; exit 1; }
done

python3 - "$support" <<'PYTHON'
import sys
sys.path.insert(0, sys.argv[1])
from screen_picture import DrawList, Picture

def olive(r, g, b):
    # The airframes' dark olive; the grass is a brighter, yellower green.
    return r + g + b < 240 and 0 <= g - r <= 20 and b < g

def blue_grey(r, g, b):
    # The warehouse's walls and roof.
    return r + g + b < 240 and b > r + 8

def shares(path, test):
    """The share of samples that pass `test` in each third of the picture, left to right."""
    picture = Picture(path)
    found, samples = [0, 0, 0], [0, 0, 0]
    for j in range(1, 100, 2):
        for i in range(1, 100, 2):
            third = i * 3 // 100
            samples[third] += 1
            found[third] += test(*picture.pixel(picture.width * i // 100, picture.height * j // 100))
    return [f / s for f, s in zip(found, samples)]

def selected(path, line):
    texts = [t for t in DrawList(path).texts() if t["argb"] != 0xFF000000]
    lit = [t["text"] for t in texts if t["argb"] == 0xFFFFC850]
    return lit == [line], lit

failures = []
for size in ("800x600", "1920x1080"):
    left, middle, right = shares(f"{size}-armament.png", olive)
    if left > 0.05:
        failures.append(f"{size} armament: an airframe fills {left:.0%} of the left third, where the lines stand")
    if middle + right < 0.08:
        failures.append(f"{size} armament: the helicopter is not in view ({middle:.0%} and {right:.0%} olive)")
    left, middle, right = shares(f"{size}-missions.png", blue_grey)
    if right < 0.05:
        failures.append(f"{size} missions: the outpost's warehouse is not in the right third ({right:.0%})")
    for name, line in (("missions", "OUTPOST"), ("main", "MISSIONS")):
        ok, lit = selected(f"{size}-{name}.txt", line)
        if not ok:
            failures.append(f"{size} {name}: selected {lit}, not {line}")
for failure in failures:
    print(failure)
sys.exit(1 if failures else 0)
PYTHON
