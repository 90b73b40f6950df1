#!/usr/bin/env bash
# The portraits the outpost's subtitles show (the wingman's, and the one a speaker without his
# own gets) are shaded faces: many colours, and a face whose skin runs from lit to shaded, not a
# flat disc on a block in four colours.
set -euo pipefail
python3 - "$1/data/gui/subtitle" max.dds char1.dds <<'PY'
import os
import struct
import sys

folder = sys.argv[1]
failures = []
for name in sys.argv[2:]:
    data = open(os.path.join(folder, name), "rb").read()
    if data[:4] != b"DDS " or len(data) < 128:
        sys.exit(f"{name}: not a DDS picture")
    height, width = struct.unpack("<II", data[12:20])
    body = data[128:128 + width * height * 4]
    if len(body) != width * height * 4:
        sys.exit(f"{name}: cut short")
    pixels = [(body[i + 2], body[i + 1], body[i]) for i in range(0, len(body), 4)]

    def luminance(p):
        return 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2]
    skin = sorted(luminance(p) for p in pixels if p[0] > p[1] > p[2] and p[0] - p[2] >= 30 and luminance(p) > 80)
    spread = skin[len(skin) * 9 // 10] - skin[len(skin) // 10] if len(skin) > 20 else 0
    colours = len(set(pixels))
    if colours < 200 or len(skin) < 0.08 * len(pixels) or spread < 25:
        failures.append(f"{name}: {colours} colours, {len(skin)} skin pixels of {len(pixels)} over {spread:.0f} "
                        "shades: no shaded face")
    else:
        print(f"{name}: {colours} colours, its skin over {spread:.0f} shades")
for failure in failures:
    print(failure, file=sys.stderr)
sys.exit(1 if failures else 0)
PY
