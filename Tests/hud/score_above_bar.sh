#!/usr/bin/env bash
# The score's row stands centred on its anchor, in the fury flame's band above the second bar: in
# pictures of play at 1280 x 720 and 1920 x 1080 no yellow of the nine digits reaches down to the
# bar's frame, which the outpost shows under them for the warehouse's health.
set -euo pipefail
source "$(dirname "$0")/../Support/gl_probe.sh"
game="$1"
inputs="$2"
picture_folder
skip_without_gl "$game"

for size in 1280x720 1920x1080; do
    take_picture "hud_$size" "$size" 899 "$game" --play outpost --input-script "$inputs/outpost_hud.txt"
    python3 - "$support" "hud_$size.png" "hud_$size.txt" <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
from screen_picture import DrawList, Picture

picture = Picture(sys.argv[2])
drawn = DrawList(sys.argv[3])
scale = min(picture.width / 1280.0, picture.height / 720.0)
where = f"{picture.width}x{picture.height}"
digits = [t for t in drawn.texts("1") if t["argb"] == 0xFFFFDD00 and len(t["text"]) == 1 and t["text"].isdigit()]
frames = drawn.masks("HpFrame2.dds")
if len(digits) != 9 or len(frames) != 1:
    sys.exit(f"{where}: {len(digits)} yellow score digits and {len(frames)} bar frames, not nine and one")
bar_top = frames[0]["y"]
left = int(min(d["x"] for d in digits))
right = int(max(d["x"] for d in digits) + 40 * scale)
top = int(min(d["y"] for d in digits))
yellow = [(x, y) for y in range(max(top, 0), min(int(bar_top + 40 * scale), picture.height))
          for x in range(left, min(right, picture.width))
          if (lambda r, g, b: r > 200 and g > 170 and b < 90)(*picture.pixel(x, y))]
if len(yellow) < 9 * 20:
    sys.exit(f"{where}: the digits show {len(yellow)} yellow pixels")
lowest = max(y for _, y in yellow)
if lowest > bar_top + 1:
    sys.exit(f"{where}: the digits reach down to row {lowest}, over the bar's frame from row {bar_top:.0f}")
print(f"{where}: the score stands above the second bar")
PY
done
