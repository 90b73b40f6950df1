#!/usr/bin/env bash
# Each half of a co-op split screen is a whole HUD, at 800 x 600 and 1920 x 1080: once play runs
# (frames 1800 and 2000 of menu_coop.txt) every picture and text of a view lies inside that view,
# each view's stopwatch shows its time, the firing hint of the keyboard player's view (the
# first) names his key while the pad player's (the second) shows the pad's trigger, and the hint
# is not cut at the split. In the opening cutscene (frame 1550) the skip prompt, for both, names
# the key and the pad's button in each view.
set -euo pipefail
source "$(dirname "$0")/../Support/gl_probe.sh"
game="$1"
inputs="$2"
picture_folder

skip_without_gl "$game"

for size in 800x600 1920x1080; do
    "$game" --input-script "$inputs/menu_coop.txt" --window-size "$size" --frames 2001 \
        --draw-list "1550:skip_$size.txt" --draw-list "1800:play1800_$size.txt" \
        --draw-list "2000:play2000_$size.txt" --snapshot "2000:play2000_$size.png" >"$size.out" 2>"$size.err" ||
        { cat "$size.err" >&2; exit 1; }
    grep -q '^Game state at exit: 9$' "$size.out" || { echo "$size: not in play at the end" >&2; exit 1; }
done

SUPPORT="$support" python3 - <<'PY'
import os
import re
import sys

sys.path.insert(0, os.environ["SUPPORT"])
from screen_picture import read_png


def items(path):
    """Masks and texts with their views (1, 2 or both): visible ones only."""
    found = []
    for line in open(path, encoding="utf-8"):
        line = line.rstrip("\n")
        mask = re.match(r"^mask \S+ ([0-9a-f]+) (\S+) (\S+) (\S+) (\S+) ([0-9A-F]{8}) (\S+)", line)
        text = re.match(r"^text \S+ ([0-9a-f]+) (\S+) (\S+) (\S+) ([0-9A-F]{8}) (.*)$", line)
        if mask and int(mask.group(6), 16) >> 24:
            found.append({"kind": "mask", "views": int(mask.group(1), 16) & 3, "x": float(mask.group(2)),
                          "y": float(mask.group(3)), "w": float(mask.group(4)), "h": float(mask.group(5)),
                          "texture": mask.group(7), "line": line})
        elif text and int(text.group(5), 16) >> 24:
            found.append({"kind": "text", "views": int(text.group(1), 16) & 3, "x": float(text.group(2)),
                          "y": float(text.group(3)), "argb": int(text.group(5), 16), "text": text.group(6),
                          "line": line})
    return found


def in_view(found, view):
    return [i for i in found if i["views"] & view]


for size in ("800x600", "1920x1080"):
    width, height = (int(v) for v in size.split("x"))
    half = width // 2
    for frame in (1800, 2000):
        drawn = items(f"play{frame}_{size}.txt")
        for item in drawn:
            if not item["views"]:
                continue
            if item["kind"] == "mask":
                inside = (item["x"] >= -1 and item["y"] >= -1 and item["x"] + item["w"] <= half + 1 and
                          item["y"] + item["h"] <= height + 1)
            else:
                inside = 0 <= item["x"] < half and 0 <= item["y"] < height
            if not inside:
                sys.exit(f"{size} frame {frame}: outside its view of {half} x {height}: {item['line']}")
        for view in (1, 2):
            clocks = [t for t in in_view(drawn, view) if t["kind"] == "text" and re.fullmatch(r"\d\d:\d\d", t["text"])]
            watches = [m for m in in_view(drawn, view) if m["kind"] == "mask" and m["texture"].endswith("\\Time.dds")]
            if not clocks or not watches:
                sys.exit(f"{size} frame {frame}: view {view} has {len(watches)} stopwatches and "
                         f"{len(clocks)} times")
    drawn = items(f"play2000_{size}.txt")
    first = [t for t in in_view(drawn, 1) if t["kind"] == "text" and "to fire the machine gun." in t["text"]]
    second = [t for t in in_view(drawn, 2) if t["kind"] == "text" and "fire the machine gun." in t["text"]]
    if not first or "R SHIFT" not in first[-1]["text"]:
        sys.exit(f"{size}: the keyboard player's hint does not name his key: {[t['text'] for t in first]}")
    if any("\\buttons\\button_x_" in m["texture"] for m in in_view(drawn, 1) if m["kind"] == "mask"):
        sys.exit(f"{size}: a pad's button in the keyboard player's view")
    if not second or any("R SHIFT" in t["text"] for t in second):
        sys.exit(f"{size}: the pad player's hint names a key: {[t['text'] for t in second]}")
    if not any(m["texture"].endswith("button_x_rt.dds") for m in in_view(drawn, 2) if m["kind"] == "mask"):
        sys.exit(f"{size}: the pad player's hint shows no trigger")
    # No white letter of the hint at the split's columns or the screen's edges.
    rows = read_png(f"play2000_{size}.png")
    w, h, step, pixels = rows
    top = int(first[-1]["y"])
    line_height = height * 0.04
    for x0, x1 in ((0, 3), (half - 3, half + 3), (width - 3, width)):
        for y in range(top, min(h, int(top + line_height))):
            for x in range(x0, x1):
                if min(pixels[y][x * step:x * step + 3]) >= 235:
                    sys.exit(f"{size}: the hint's white letters reach x {x}: cut at an edge")
    print(f"{size}: both views whole; hints '{first[-1]['text']}' and '{second[-1]['text']}' with the trigger")

    skip = items(f"skip_{size}.txt")
    for view in (1, 2):
        shown = in_view(skip, view)
        words = [t for t in shown if t["kind"] == "text" and "SKIP" in t["text"]]
        key = [m for m in shown if m["kind"] == "mask" and "\\buttons\\button_pc_" in m["texture"]]
        pad = [m for m in shown if m["kind"] == "mask" and "\\buttons\\button_x_" in m["texture"]]
        if not words or not key or not pad:
            sys.exit(f"{size}: the skip prompt in view {view} does not name both players' buttons")
        for item in words + key + pad:
            right = item["x"] + item.get("w", 0)
            if item["x"] < 0 or right > half:
                sys.exit(f"{size}: the skip prompt runs out of view {view}: {item['line']}")
    print(f"{size}: the skip prompt names the key and the pad's button in both views")
PY
