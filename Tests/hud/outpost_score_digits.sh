#!/usr/bin/env bash
# The HUD's score digits in a picture of play: each yellow digit in the thin font is drawn over
# its black outline font, so its place on the screen shows yellow, not a black blot.
# The digits' places come from the same frame's draw list.
set -euo pipefail
source "$(dirname "$0")/../Support/gl_probe.sh"
game="$1"
inputs="$2"
support="$(cd "$(dirname "$0")/../Support" && pwd)"
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR="$runtime" XDG_DATA_HOME="$runtime/data"
cd "$runtime"

skip_without_gl "$game"

"$game" --play outpost --input-script "$inputs/outpost_hud.txt" --frames 900 \
    --snapshot 899:hud.png --draw-list 899:list.txt >out.txt 2>err.txt || { cat err.txt >&2; exit 1; }
grep -q '^Mission result: running$' out.txt || { echo "the mission ended early" >&2; exit 1; }

SUPPORT="$support" python3 - hud.png list.txt <<'PY'
import os
import re
import sys

sys.path.insert(0, os.environ["SUPPORT"])
from png_pixels import read_png

width, height, step, rows = read_png(sys.argv[1])
# The thin font's digits (slot 1) in the score's yellow: "text ORDER CONTEXTS X Y SLOT COLOUR TEXT".
digits = []
for line in open(sys.argv[2], encoding="utf-8"):
    match = re.match(r"^text \S+ \S+ (\S+) (\S+) 1 FFFFDD00 ([0-9])$", line.strip())
    if match:
        digits.append((float(match.group(1)), float(match.group(2))))
if len(digits) != 9:
    sys.exit(f"{len(digits)} yellow score digits in the draw list, not nine")
for x, y in digits:
    yellow = black = 0
    # A digit of the thin font lies within 30 x 60 pixels of its line's top left.
    for py in range(int(y), min(int(y) + 60, height)):
        for px in range(int(x), min(int(x) + 30, width)):
            r, g, b = rows[py][px * step:px * step + 3]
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
