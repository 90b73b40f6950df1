#!/usr/bin/env bash
# One outpost run at 1920 x 1080 as a player plays it: right Shift held from 12 s, before the
# firing hint is due (15 s), to 17 s, then a turn to the right for six seconds.
# - The player already firing is never told to fire: no frame from 14 s to 17 s lists the hint.
# - The warehouse's marker leaves the view by its left edge and comes back by its right one: in
#   every frame of both crossings the view shows it, as its box (cut at the edge while it
#   straddles it) or as the border arrow, and nothing of it lies outside the view.
set -euo pipefail
game="$1"
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR="$runtime" XDG_DATA_HOME="$runtime/data"
cd "$runtime"

printf '%s\n' '12.0 key CT_KB_RSHIFT down' '17.0 key CT_KB_RSHIFT up' '17.0 key CT_KB_RIGHT down' \
    '23.0 key CT_KB_RIGHT up' >fire_turn.txt
lists=()
for frame in $(seq 840 2 1020); do lists+=(--draw-list "$frame:hint$frame.txt"); done
for frame in $(seq 1020 1050) $(seq 1285 1320); do lists+=(--draw-list "$frame:marker$frame.txt"); done
"$game" --play outpost --input-script fire_turn.txt --window-size 1920x1080 --frames 1321 "${lists[@]}" \
    >out.txt 2>err.txt || { cat err.txt >&2; exit 1; }
grep -q '^Game state at exit: 9$' out.txt || { echo "not in play at the end" >&2; exit 1; }

python3 - <<'PY'
import glob
import re
import sys

WIDTH, HEIGHT = 1920, 1080

for path in sorted(glob.glob("hint*.txt")):
    for line in open(path, encoding="utf-8"):
        if line.startswith("text ") and "fire the chain gun." in line:
            sys.exit(f"{path}: the player holding the trigger is told to fire: {line.strip()}")
print("no firing hint while the trigger is held")


def marker_items(path):
    found = []
    for line in open(path, encoding="utf-8"):
        m = re.match(r"^mask (\d+) \S+ (\S+) (\S+) (\S+) (\S+) ([0-9A-F]{8}) (\S+)", line)
        if m and "\\gui\\marker\\" in m.group(7) and "objmarker" in m.group(7) and int(m.group(6), 16) >> 24:
            found.append({"box": "rectangle_" in m.group(7), "x": float(m.group(2)), "y": float(m.group(3)),
                          "w": float(m.group(4)), "h": float(m.group(5)), "line": line.strip()})
    return found


cut = {"left": 0, "right": 0}
for path in sorted(glob.glob("marker*.txt"), key=lambda p: int(re.sub(r"\D", "", p))):
    items = marker_items(path)
    if not items:
        sys.exit(f"{path}: the objective marker shows nothing: neither its box nor the border arrow")
    for item in items:
        if item["x"] < -0.5 or item["y"] < -0.5 or item["x"] + item["w"] > WIDTH + 0.5 or \
                item["y"] + item["h"] > HEIGHT + 0.5:
            sys.exit(f"{path}: the marker runs out of the view: {item['line']}")
        if item["box"] and item["w"] > 0:
            cut["left"] += item["x"] <= 0.5
            cut["right"] += item["x"] + item["w"] >= WIDTH - 0.5
if not cut["left"] or not cut["right"]:
    sys.exit(f"the box was not seen cut at both edges while it crossed them: {cut}")
print(f"the marker shows in every frame of both crossings, cut at the edge in {cut}")
PY
