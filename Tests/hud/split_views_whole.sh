#!/usr/bin/env bash
# Each half of a co-op split screen is a whole HUD, at 800 x 600 and 1920 x 1080: once play runs
# (frames 1800, 1860 and 2000 of menu_coop.txt) every picture and text of a view lies inside that
# view, and in each view the subtitle, the weapon panel, the hint and the messages cover none of
# each other; each view's stopwatch shows its time. The gunner's (the pad player's, the second)
# firing hint shows the pad's trigger, while the pilot (the keyboard player, the first), who has no
# weapons, is told his own job with his key. In the opening cutscene (frame 1550) the skip prompt,
# for both, names the key and the pad's button in each view. The pilot then turns right (40 s):
# while the warehouse's marker leaves his view by its left edge (frames 2730 to 2800) it shows in
# every frame, inside his view, its box cut at the edge while it straddles it.
set -euo pipefail
source "$(dirname "$0")/../Support/gl_probe.sh"
game="$1"
inputs="$2"
picture_folder

skip_without_gl "$game"

{ cat "$inputs/menu_coop.txt"; printf '%s\n' '40.0 key CT_KB_RIGHT down' '50.0 key CT_KB_RIGHT up'; } >coop_turn.txt
for size in 800x600 1920x1080; do
    markers=()
    for frame in $(seq 2730 2800); do markers+=(--draw-list "$frame:marker${frame}_$size.txt"); done
    "$game" --input-script coop_turn.txt --window-size "$size" --frames 2801 \
        --draw-list "1550:skip_$size.txt" --draw-list "1800:play1800_$size.txt" --draw-list "1860:play1860_$size.txt" \
        --draw-list "2000:play2000_$size.txt" --snapshot "2000:play2000_$size.png" "${markers[@]}" \
        >"$size.out" 2>"$size.err" || { cat "$size.err" >&2; exit 1; }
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
                          "y": float(text.group(3)), "font": text.group(4), "argb": int(text.group(5), 16),
                          "text": text.group(6), "line": line})
    return found


def in_view(found, view):
    return [i for i in found if i["views"] & view]


PANEL = ("AmmoBg", "AmmoLine", "AmmoHighlite", "\\gui\\weapon\\Weapon")


def part_of(item):
    """Which of the layout's parts an item belongs to, or None."""
    if item["kind"] == "mask":
        texture = item["texture"]
        if "\\gui\\subtitle\\" in texture:
            return "subtitle"
        if "\\gui\\weapon\\" in texture and any(name in texture for name in PANEL):
            return "weapon panel"
        if "\\gui\\buttons\\" in texture:
            return "hint"
        if texture.endswith("\\ObjectiveBg.dds"):
            return "message"
        return None
    if item["font"] == "4" and item["text"].startswith("Press "):
        return "hint"
    return None


def overlaps(drawn, half, height):
    """The first pair of parts that cover each other: a hint's line is taken as wide as its view."""
    boxes = []
    line_height = height * 0.045
    for item in drawn:
        part = part_of(item)
        if part is None or (item["kind"] == "mask" and (item["w"] <= 0 or item["h"] <= 0)):
            continue
        if item["kind"] == "mask":
            boxes.append((part, item["x"], item["y"], item["x"] + item["w"], item["y"] + item["h"], item["line"]))
        else:
            boxes.append((part, 0.0, item["y"], float(half), item["y"] + line_height, item["line"]))
    for i, a in enumerate(boxes):
        for b in boxes[i + 1:]:
            if a[0] != b[0] and a[1] < b[3] and b[1] < a[3] and a[2] < b[4] and b[2] < a[4]:
                return a[0], b[0], a[5], b[5]
    return None


for size in ("800x600", "1920x1080"):
    width, height = (int(v) for v in size.split("x"))
    half = width // 2
    for frame in (1800, 1860, 2000):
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
            covering = overlaps(in_view(drawn, view), half, height)
            if covering:
                sys.exit(f"{size} frame {frame}: in view {view} the {covering[0]} covers the {covering[1]}:\n"
                         f"  {covering[2]}\n  {covering[3]}")
            clocks = [t for t in in_view(drawn, view) if t["kind"] == "text" and re.fullmatch(r"\d\d:\d\d", t["text"])]
            watches = [m for m in in_view(drawn, view) if m["kind"] == "mask" and m["texture"].endswith("\\Time.dds")]
            if not clocks or not watches:
                sys.exit(f"{size} frame {frame}: view {view} has {len(watches)} stopwatches and "
                         f"{len(clocks)} times")
    drawn = items(f"play2000_{size}.txt")
    first = [t for t in in_view(drawn, 1) if t["kind"] == "text" and t["font"] == "4" and t["text"].startswith("Press ")]
    second = [t for t in in_view(drawn, 2) if t["kind"] == "text" and "fire the chain gun." in t["text"]]
    if not first or any("fire" in t["text"] for t in first) or "to fly your gunner within range." not in first[-1]["text"]:
        sys.exit(f"{size}: the pilot is not told his own job: {[t['text'] for t in first]}")
    if "#" in first[-1]["text"] or first[-1]["text"] == "Press  to fly your gunner within range.":
        sys.exit(f"{size}: the pilot's hint does not name his key: {first[-1]['text']}")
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

    cut = 0
    for frame in range(2730, 2801):
        shown = [m for m in in_view(items(f"marker{frame}_{size}.txt"), 1)
                 if m["kind"] == "mask" and "\\gui\\marker\\" in m["texture"] and "objmarker" in m["texture"]]
        if not shown:
            sys.exit(f"{size} frame {frame}: the pilot's view shows nothing of the objective marker")
        for m in shown:
            if m["x"] < -0.5 or m["y"] < -0.5 or m["x"] + m["w"] > half + 0.5 or m["y"] + m["h"] > height + 0.5:
                sys.exit(f"{size} frame {frame}: the marker runs out of the pilot's view: {m['line']}")
            cut += "rectangle_" in m["texture"] and m["x"] <= 0.5
    if not cut:
        sys.exit(f"{size}: the marker's box was never seen cut at the view's left edge")
    print(f"{size}: the marker shows in the pilot's view in every frame as it leaves it, cut in {cut}")
PY
