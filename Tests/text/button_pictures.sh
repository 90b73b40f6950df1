#!/usr/bin/env bash
# The control hints' button pictures each show their own button: no two of data/gui/buttons are
# alike, and each draws a mark (a letter, an arrow, a lit part) in a colour of its own on its face.
set -euo pipefail
buttons="$1/data/gui/buttons"
python3 - "$buttons" <<'PY'
import os
import struct
import sys

folder = sys.argv[1]
seen = {}
for name in sorted(os.listdir(folder)):
    data = open(os.path.join(folder, name), "rb").read()
    if data[:4] != b"DDS " or len(data) < 128:
        sys.exit(f"{name}: not a DDS picture")
    height, width = struct.unpack("<II", data[12:20])
    pixels = data[128:128 + width * height * 4]
    if len(pixels) != width * height * 4:
        sys.exit(f"{name}: cut short")
    if pixels in seen:
        sys.exit(f"{name} is the same picture as {seen[pixels]}")
    seen[pixels] = name
    # Opaque colours that cover at least 3 % of the picture each: a face and a mark on it.
    counts = {}
    for i in range(0, len(pixels), 4):
        if pixels[i + 3] == 255:
            counts[pixels[i:i + 3]] = counts.get(pixels[i:i + 3], 0) + 1
    large = [c for c, n in counts.items() if n >= 0.03 * width * height]
    if len(large) < 2:
        sys.exit(f"{name}: one flat colour, no mark of its button")
print(f"{len(seen)} button pictures, each its own")
PY
