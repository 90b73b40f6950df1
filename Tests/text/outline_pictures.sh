#!/usr/bin/env bash
# Outline fonts in pictures of play. The objective list's white letters (bold font over its
# stroke font) stand in a dark ring against the sky; on the win the green "MISSION COMPLETED"
# (thin font over its outline) has as much outline left of each stroke as right of it, along
# the whole line. Where the lines lie comes from the same frames' draw lists.
set -euo pipefail
source "$(dirname "$0")/../Support/gl_probe.sh"
game="$1"
inputs="$2"
picture_folder

skip_without_gl "$game"

"$game" --play outpost --input-script "$inputs/outpost_hud.txt" --frames 900 \
    --snapshot 899:hud.png --draw-list 899:hud.txt >hud.out 2>err.txt || { cat err.txt >&2; exit 1; }
"$game" --play outpost --input-script "$inputs/outpost_win.txt" --frames 1331 \
    --snapshot 1330:win.png --draw-list 1330:win.txt >win.out 2>err.txt || { cat err.txt >&2; exit 1; }
grep -q '^Mission result: won$' win.out || { echo "the win run did not win" >&2; exit 1; }

SUPPORT="$support" python3 - <<'PY'
import os
import sys

sys.path.insert(0, os.environ["SUPPORT"])
from screen_picture import draw_list_texts, read_png


def line(texts, slot, text, colour=None):
    for x, y, s, c, t in texts:
        if s == slot and t == text and (colour is None or c == colour):
            return x, y
    sys.exit(f"no text {text!r} in font slot {slot} in the draw list")


def is_dark(p):
    return max(p) <= 60


# A white letter's runs of pixels along each row: a dark pixel lies within three pixels on
# each side (the stroke font's ring is 2 pixels at 1280 x 720). An outline that only repeats
# the letter leaves the sky next to it.
texts = draw_list_texts("hud.txt")
width, height, step, rows = read_png("hud.png", 200)
pixel = lambda x, y: rows[y][x * step:x * step + 3]
runs = ringed = 0
for word in ("OUTPOST", "WAREHOUSE"):
    x0, y0 = line(texts, 4, word, "FFFFFFFF")
    for y in range(int(y0), int(y0) + 45):
        x = int(x0) - 4
        while x < min(width - 4, int(x0) + 300):
            if min(pixel(x, y)) < 200:
                x += 1
                continue
            start = x
            while x < width - 4 and min(pixel(x, y)) >= 200:
                x += 1
            runs += 1
            left = any(is_dark(pixel(start - d, y)) for d in range(1, 4))
            right = any(is_dark(pixel(x - 1 + d, y)) for d in range(1, 4))
            ringed += left and right
if runs < 40:
    sys.exit(f"the objective list shows only {runs} runs of white pixels")
print(f"objective list: {ringed} of {runs} white runs stand in a dark ring")
if ringed < 0.8 * runs:
    sys.exit("the stroke font draws no dark ring around its letters")

# "MISSION COMPLETED": the outline's dark pixels next to each run of green fill, left and
# right, within 4 pixels or up to the next green run. Centred on the fill, the two sides hold
# as many; an outline that drifts along the line gathers on one side.
texts = draw_list_texts("win.txt")
x0, y0 = line(texts, 1, "MISSION COMPLETED")
width, height, step, rows = read_png("win.png", int(y0) + 80)
pixel = lambda x, y: rows[y][x * step:x * step + 3]
fill = (0x40, 0xF0, 0x28)
norm = sum(c * c for c in fill)


def is_green(p):
    # The fill's colour at some share of its strength (its edges blend into the dark ring).
    share = sum(a * b for a, b in zip(p, fill)) / norm
    return share >= 0.6 and sum((a - share * b) ** 2 for a, b in zip(p, fill)) <= 40 * 40


left_dark = right_dark = runs = 0
for y in range(int(y0), int(y0) + 60):
    x = max(int(x0) - 40, 4)
    end = min(width - 4, int(x0) + 700)
    while x < end:
        if not is_green(pixel(x, y)):
            x += 1
            continue
        start = x
        while x < end and is_green(pixel(x, y)):
            x += 1
        runs += 1
        for d in range(1, 5):
            if is_green(pixel(start - d, y)):
                break
            left_dark += is_dark(pixel(start - d, y))
        for d in range(0, 4):
            if is_green(pixel(x + d, y)):
                break
            right_dark += is_dark(pixel(x + d, y))
if runs < 60:
    sys.exit(f"the win line shows only {runs} runs of green pixels")
print(f"MISSION COMPLETED: {runs} green runs, {left_dark} dark pixels left of them, {right_dark} right")
if min(left_dark, right_dark) < 0.8 * runs:
    sys.exit("the win line's outline is missing on one side of its letters")
if abs(left_dark - right_dark) > 0.1 * (left_dark + right_dark) / 2:
    sys.exit("the win line's outline is not centred on its fill")
PY
