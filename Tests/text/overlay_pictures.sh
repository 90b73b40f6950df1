#!/usr/bin/env bash
# The overlay's texts in pictures of the outpost's win, at 800 x 600 and 1920 x 1080. Frame 900
# shows the wingman's subtitle: each of its lines lies inside the chat background's frame, over
# its black outline, and no white letter runs on past the frame. Frame 1000 shows the first
# firing hint of the keyboard player, who has pressed nothing yet: it names his key, and no pad's
# button picture is drawn. A player who nudged a pad's stick during the cutscene sees the right
# trigger's picture in that hint instead: a light trigger with dark letters on it, not a plain disc.
set -euo pipefail
source "$(dirname "$0")/../Support/gl_probe.sh"
game="$1"
inputs="$2"
picture_folder

skip_without_gl "$game"

for size in 800x600 1920x1080; do
    "$game" --play outpost --input-script "$inputs/outpost_win.txt" --window-size "$size" --frames 1001 \
        --snapshot "900:subtitle_$size.png" --draw-list "900:subtitle_$size.txt" \
        --snapshot "1000:hint_$size.png" --draw-list "1000:hint_$size.txt" >"$size.out" 2>"$size.err" ||
        { cat "$size.err" >&2; exit 1; }
done
printf '%s\n' '1.0 pad 0 stick right 0 0.9' '1.3 pad 0 stick right 0 0' >pad.txt
for size in 800x600 1920x1080; do
    take_picture "pad_hint_$size" "$size" 1000 "$game" --play outpost --input-script pad.txt
done

SUPPORT="$support" python3 - <<'PY'
import os
import sys

sys.path.insert(0, os.environ["SUPPORT"])
from screen_picture import DrawList, read_png

for size in ("800x600", "1920x1080"):
    drawn = DrawList(f"subtitle_{size}.txt")
    frames = drawn.masks("gui\\subtitle\\ChatBg.dds")
    if len(frames) != 1:
        sys.exit(f"{size}: {len(frames)} chat backgrounds in frame 900")
    frame = frames[0]
    left, top = frame["x"], frame["y"]
    right, bottom = left + frame["w"], top + frame["h"]
    fills = [t for t in drawn.texts("0") if t["argb"] == 0xFFFFFFFF]
    if len(fills) < 2:
        sys.exit(f"{size}: the subtitle shows {len(fills)} lines, not its two")
    line_height = fills[1]["y"] - fills[0]["y"]
    for fill in fills:
        if not (left <= fill["x"] and top <= fill["y"] and fill["y"] + line_height <= bottom):
            sys.exit(f"{size}: the line '{fill['text']}' at {fill['x']:g}, {fill['y']:g} is not inside the "
                     f"frame {left:g}, {top:g} to {right:g}, {bottom:g}")
        ring = [t for t in drawn.texts("0") if t["text"] == fill["text"] and t["argb"] == 0xFF000000 and
                t["paint"] < fill["paint"] and 0 < abs(t["x"] - fill["x"]) + abs(t["y"] - fill["y"]) <= 4]
        if len(ring) < 4:
            sys.exit(f"{size}: the line '{fill['text']}' has no black outline under it")
    # The letters' white pixels, on the lines' rows from the frame's left edge to well past its
    # right: all of them inside the frame's border.
    width, height, step, rows = read_png(f"subtitle_{size}.png")
    white = []
    for fill in fills:
        for y in range(int(fill["y"]), min(height, int(fill["y"] + line_height))):
            row = rows[y]
            for x in range(int(left), min(width, int(right) + 200)):
                if min(row[x * step:x * step + 3]) >= 200:
                    white.append(x)
    if len(white) < 50:
        sys.exit(f"{size}: only {len(white)} white pixels on the subtitle's lines")
    if max(white) >= right - 2:
        sys.exit(f"{size}: white letters at x {max(white)}, past the frame's right border at {right:g}")
    print(f"{size}: {len(fills)} subtitle lines inside the frame {left:g}..{right:g}, {top:g}..{bottom:g}, "
          f"letters up to x {max(white)}")

    hint = DrawList(f"hint_{size}.txt")
    lines = [t for t in hint.texts("4") if "to fire the chain gun." in t["text"]]
    if not lines or "R SHIFT" not in lines[-1]["text"]:
        sys.exit(f"{size}: the first firing hint does not name the keyboard's key: {lines}")
    pads = [m for m in hint.items if m["kind"] == "mask" and "\\buttons\\button_x_" in m["texture"]]
    if pads:
        sys.exit(f"{size}: the keyboard player's hint shows a pad's button {pads[0]['texture']}")
    print(f"{size}: the hint reads '{lines[-1]['text']}'")

    pad = DrawList(f"pad_hint_{size}.txt")
    icons = pad.masks("gui\\buttons\\button_x_rt.dds")
    if len(icons) != 1 or any("R SHIFT" in t["text"] for t in pad.texts()):
        sys.exit(f"{size}: the pad player's hint does not show the right trigger's picture")
    icon = icons[0]
    width, height, step, rows = read_png(f"pad_hint_{size}.png", int(icon["y"] + icon["h"]))
    # A plain disc gives each row one run of light pixels; letters in dark ink on a light face
    # cut the rows through them into several.
    runs = 0
    for y in range(int(icon["y"] + icon["h"] * 0.4), int(icon["y"] + icon["h"] * 0.8)):
        row = [min(rows[y][x * step:x * step + 3]) >= 150 for x in range(int(icon["x"]), int(icon["x"] + icon["w"]))]
        runs = max(runs, sum(1 for a, b in zip([False] + row, row) if b and not a))
    if runs < 3:
        sys.exit(f"{size}: the trigger's picture shows at most {runs} light runs a row: no letters on it")
    print(f"{size}: the pad player's hint shows the trigger with its letters ({runs} light runs a row)")
PY
