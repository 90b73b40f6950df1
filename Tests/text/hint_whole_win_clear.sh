#!/usr/bin/env bash
# The outpost's firing hint and its win, at 800 x 600 and 1920 x 1080. While the hint shows, from
# its slide in (frame 900 of outpost_win.txt) on, it lies whole on the screen: its line starts
# inside the screen and no white letter of it reaches an edge. At the win (frame 1330) the hint is
# gone and the "MISSION COMPLETED" line with its band stands clear of every crosshair. A player who
# fires (right Shift at 17 s) sends the hint away: shown at frame 1000, gone by frame 1140, while
# one who does not still sees it then.
set -euo pipefail
source "$(dirname "$0")/../Support/gl_probe.sh"
game="$1"
inputs="$2"
picture_folder

skip_without_gl "$game"

printf '%s\n' '17.0 key CT_KB_RSHIFT down' '17.3 key CT_KB_RSHIFT up' >fire.txt
for size in 800x600 1920x1080; do
    "$game" --play outpost --input-script "$inputs/outpost_win.txt" --window-size "$size" --frames 1331 \
        --draw-list "900:in_$size.txt" --snapshot "900:in_$size.png" --draw-list "1140:still_$size.txt" \
        --draw-list "1330:win_$size.txt" --snapshot "1330:win_$size.png" >"$size.out" 2>"$size.err" ||
        { cat "$size.err" >&2; exit 1; }
    grep -q '^Mission result: won$' "$size.out" || { echo "$size: the outpost was not won" >&2; exit 1; }
done
# Whether the hint is up does not hang on the size: one run, at the default size.
"$game" --play outpost --input-script fire.txt --frames 1141 --draw-list "1000:fire1000.txt" \
    --draw-list "1140:fire1140.txt" >fire.out 2>fire.err || { cat fire.err >&2; exit 1; }

SUPPORT="$support" python3 - <<'PY'
import os
import sys

sys.path.insert(0, os.environ["SUPPORT"])
from screen_picture import DrawList, read_png

HINT = "to fire the chain gun."


def shown(drawn, fragment):
    return [t for t in drawn.texts() if fragment in t["text"] and t["argb"] >> 24 and t["argb"] & 0xFFFFFF]


def overlap(a, b):
    return a["x"] < b["x"] + b["w"] and b["x"] < a["x"] + a["w"] and a["y"] < b["y"] + b["h"] and b["y"] < a["y"] + a["h"]


for size in ("800x600", "1920x1080"):
    width, height = (int(v) for v in size.split("x"))
    hint = shown(DrawList(f"in_{size}.txt"), HINT)
    if not hint:
        sys.exit(f"{size}: no firing hint at frame 900")
    line = hint[-1]
    if not 0 <= line["x"] < width:
        sys.exit(f"{size}: the hint starts at x {line['x']:g}, off the screen")
    w, h, step, rows = read_png(f"in_{size}.png")
    top = int(line["y"])
    for x0, x1 in ((0, 3), (width - 3, width)):
        for y in range(top, min(h, int(top + height * 0.05))):
            for x in range(x0, x1):
                if min(rows[y][x * step:x * step + 3]) >= 200:
                    sys.exit(f"{size}: the sliding hint's letters reach the edge at x {x}")
    print(f"{size}: the hint slides in whole from x {line['x']:g}")

    win = DrawList(f"win_{size}.txt")
    if shown(win, HINT):
        sys.exit(f"{size}: the firing hint is still up on the win")
    result = shown(win, "MISSION COMPLETED")
    bands = win.masks("objective_text\\ObjectiveBg.dds")
    aims = [m for m in win.items if m["kind"] == "mask" and "\\gui\\aim\\" in m["texture"]]
    if not result or not bands or not aims:
        sys.exit(f"{size}: {len(result)} result lines, {len(bands)} bands, {len(aims)} crosshairs on the win")
    for aim in aims:
        for band in bands:
            if overlap(aim, band):
                sys.exit(f"{size}: {aim['texture']} at {aim['x']:g}, {aim['y']:g} touches the result's band")
        for text in result:
            if text["y"] < aim["y"] + aim["h"] and aim["y"] < text["y"] + height * 0.05:
                sys.exit(f"{size}: the result's line at y {text['y']:g} runs through {aim['texture']}")
    print(f"{size}: the result's band ends at y {bands[0]['y'] + bands[0]['h']:g}, the crosshairs start at "
          f"{min(a['y'] for a in aims):g}")
    if not shown(DrawList(f"still_{size}.txt"), HINT):
        sys.exit(f"{size}: the hint left a player who did not fire by frame 1140")

if not shown(DrawList("fire1000.txt"), HINT):
    sys.exit("no hint before the player fires")
if shown(DrawList("fire1140.txt"), HINT):
    sys.exit("the hint stays up after the player fired")
print("firing sends the hint away")
PY
