#!/usr/bin/env bash
# The outpost's opening messages (OUTPOST, WAREHOUSE, SIGNAL) slide in from the right and out to the
# left as they fade, at 800 x 600, 1280 x 720 and 1920 x 1080: in every frame drawn while one shows,
# the line stands whole on the screen, never cut at an edge ("GNAL" for SIGNAL).
set -euo pipefail
game="$1"
inputs="$2"
support="$(cd "$(dirname "$0")/../Support" && pwd)"
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR="$runtime" XDG_DATA_HOME="$runtime/data"

for size in 800x600 1280x720 1920x1080; do
    lists=()
    # The three messages pass from about frame 650 to 1300: every fourth frame of them.
    for ((frame = 600; frame <= 1320; frame += 4)); do
        lists+=(--draw-list "$frame:$runtime/$size.$frame.txt")
    done
    "$game" --play outpost --input-script "$inputs/press_enter.txt" --window-size "$size" --frames 1321 \
        "${lists[@]}" >"$runtime/$size.out"
done

SUPPORT="$support" RUNTIME="$runtime" python3 - <<'PY'
import collections
import glob
import os
import sys

sys.path.insert(0, os.environ["SUPPORT"])
from screen_picture import DrawList

runtime = os.environ["RUNTIME"]
for size in ("800x600", "1280x720", "1920x1080"):
    width = int(size.split("x")[0])
    seen = collections.defaultdict(list)   # line -> [(frame, left, right)]
    for path in glob.glob(f"{runtime}/{size}.*.txt"):
        frame = int(path.rsplit(".", 2)[1])
        drawn = DrawList(path)
        bands = [m for m in drawn.masks("objective_text\\ObjectiveBg.dds") if m["argb"] >> 24]
        for band in bands:
            # The line stands centred on its band, in the band's upper half, in the message fonts
            # (slots 1 and 2): the objectives' list beside it is drawn in others.
            centre = band["x"] + band["w"] / 2
            for text in drawn.texts():
                if (text["argb"] >> 24 and text["slot"] in ("1", "2") and
                        band["y"] <= text["y"] <= band["y"] + band["h"] / 2):
                    seen[text["text"]].append((frame, text["x"], 2 * centre - text["x"]))
    if not {"OUTPOST", "WAREHOUSE", "SIGNAL"} <= set(seen):
        sys.exit(f"{size}: the messages shown were {sorted(seen)}")
    for line, places in sorted(seen.items()):
        for frame, left, right in sorted(places):
            if left < 0 or right > width:
                sys.exit(f"{size}: frame {frame}: {line} stands from x {left:g} to {right:g}, cut at an edge")
        print(f"{size}: {line} shown in {len(places) // 2} frames, from x {min(p[1] for p in places):g} "
              f"to {max(p[2] for p in places):g}, whole")
PY
