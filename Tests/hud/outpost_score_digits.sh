#!/usr/bin/env bash
# The HUD's score digits in a picture of play: each yellow digit in the thin font is drawn over
# its black outline font, so its place on the screen shows yellow, not a black blot.
# The digits' places come from the same frame's draw list.
set -euo pipefail
source "$(dirname "$0")/../Support/gl_probe.sh"
game="$1"
inputs="$2"
picture_folder
skip_without_gl "$game"

"$game" --play outpost --input-script "$inputs/outpost_hud.txt" --frames 900 \
    --snapshot 899:hud.png --draw-list 899:list.txt >out.txt 2>err.txt || { cat err.txt >&2; exit 1; }
grep -q '^Mission result: running$' out.txt || { echo "the mission ended early" >&2; exit 1; }

python3 - "$support" hud.png list.txt <<'PY'
import re
import sys
sys.path.insert(0, sys.argv[1])
from screen_picture import Picture

picture = Picture(sys.argv[2])
# The thin font's digits (slot 1) in the score's yellow: "text ORDER CONTEXTS X Y SLOT COLOUR TEXT".
digits = []
for line in open(sys.argv[3], encoding="utf-8"):
    match = re.match(r"^text \S+ \S+ (\S+) (\S+) 1 FFFFDD00 ([0-9])$", line.strip())
    if match:
        digits.append((float(match.group(1)), float(match.group(2))))
if len(digits) != 9:
    sys.exit(f"{len(digits)} yellow score digits in the draw list, not nine")
for x, y in digits:
    yellow = black = 0
    # A digit of the thin font lies within 30 x 60 pixels of its line's top left.
    for py in range(int(y), min(int(y) + 60, picture.height)):
        for px in range(int(x), min(int(x) + 30, picture.width)):
            r, g, b = picture.pixel(px, py)
            if r > 200 and g > 170 and b < 90:
                yellow += 1
            elif r < 40 and g < 40 and b < 40:
                black += 1
    # The glyph's stroke shows yellow inside its outline; under the outline nearly none would.
    if yellow < 40:
        sys.exit(f"the digit at {x:.0f}, {y:.0f} shows {yellow} yellow pixels and {black} black ones")
    if black < 10:
        sys.exit(f"the digit at {x:.0f}, {y:.0f} shows no black outline ({black} pixels)")
print("the score digits are yellow")
PY
