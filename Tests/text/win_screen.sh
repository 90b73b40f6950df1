#!/usr/bin/env bash
# The won outpost's screen at 800 x 600 and 1920 x 1080, in pictures read with their frame's draw
# list: each completed objective's tick stands right of its name, where no letter of the name
# shows through it or beyond it, and the dark band behind "MISSION COMPLETED" lies centred on
# the line's letters.
set -euo pipefail
source "$(dirname "$0")/../Support/gl_probe.sh"
game="$1"
inputs="$2"
data="$3"
picture_folder
skip_without_gl "$game"

for size in 800x600 1920x1080; do
    take_picture "win_$size" "$size" 1330 "$game" --play outpost --input-script "$inputs/outpost_win.txt"
    python3 - "$support" "win_$size.png" "win_$size.txt" "$data/data/gui/objective_list/objective_check.dds" <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
from screen_picture import DrawList, Picture, dds_alpha

picture = Picture(sys.argv[2])
drawn = DrawList(sys.argv[3])
tick_width, tick_height, tick_alpha = dds_alpha(sys.argv[4])
scale = min(picture.width / 1280.0, picture.height / 720.0)
where = f"{picture.width}x{picture.height}"


def green(x, y):
    r, g, b = picture.pixel(x, y)
    return g > 150 and r < 160 and b < 120 and g > r + 60


def tick_ink(tick, x, y):
    # The tick's own pixels: a texel of its picture with any cover within two texels (filtering).
    u = int((x + 0.5 - tick["x"]) / tick["w"] * tick_width)
    v = int((y + 0.5 - tick["y"]) / tick["h"] * tick_height)
    return any(0 <= u + du < tick_width and 0 <= v + dv < tick_height and tick_alpha[v + dv][u + du] > 0
               for du in range(-2, 3) for dv in range(-2, 3))


ticks = drawn.masks("objective_check.dds")
names = [t for t in drawn.texts("4") if t["text"] in ("OUTPOST", "WAREHOUSE")]
if len(ticks) != 2 or len({t["text"] for t in names}) != 2:
    sys.exit(f"{where}: {len(ticks)} ticks and the names {sorted({t['text'] for t in names})}, not two of each")
for tick in ticks:
    name = min(names, key=lambda t: abs(t["y"] - tick["y"]))
    top, bottom = int(tick["y"] + 0.5), min(int(tick["y"] + tick["h"]), picture.height)
    if name["x"] >= tick["x"]:
        sys.exit(f"{where}: the tick of {name['text']} stands left of its name")
    # Right of the tick's left edge, every green pixel of the name's rows is the tick's.
    stray = [(x, y) for y in range(top, bottom) for x in range(max(int(tick["x"]), 0), picture.width)
             if green(x, y) and not (x < tick["x"] + tick["w"] and tick_ink(tick, x, y))]
    if stray:
        sys.exit(f"{where}: {len(stray)} pixels of {name['text']} show over or beyond its tick, first {stray[0]}")
    # Beside: the name's last letter ends within a few units of the tick.
    near = [x for y in range(top, bottom) for x in range(int(tick["x"] - 30 * scale), int(tick["x"])) if green(x, y)]
    if not near:
        sys.exit(f"{where}: the tick of {name['text']} stands apart from its name")

# The band behind the win line: the letters within one line of its top, not the crosshair below.
line = [t for t in drawn.texts("1") if t["text"] == "MISSION COMPLETED"]
bands = drawn.masks("ObjectiveBg.dds")
if len(line) != 1 or len(bands) != 1:
    sys.exit(f"{where}: {len(line)} win lines and {len(bands)} bands behind them")
top = int(line[0]["y"])
ink = [(x, y) for y in range(top, min(top + int(40 * scale), picture.height))
       for x in range(max(int(line[0]["x"]), 0), picture.width) if green(x, y)]
if not ink:
    sys.exit(f"{where}: the win line shows no green letters")
ink_x = (min(x for x, _ in ink) + max(x for x, _ in ink)) / 2
ink_y = (min(y for _, y in ink) + max(y for _, y in ink)) / 2
band = bands[0]
band_x, band_y = band["x"] + band["w"] / 2, band["y"] + band["h"] / 2
# Across, the band is centred on the letters; up and down it holds them, whatever the face's height.
if not band["y"] <= min(y for _, y in ink) <= max(y for _, y in ink) <= band["y"] + band["h"] or \
        abs(band_x - ink_x) > 12 * scale:
    sys.exit(f"{where}: the band is centred at {band_x:.0f}, {band_y:.0f}, the line's letters at {ink_x:.0f}, {ink_y:.0f}")
print(f"{where}: ticks beside their names, the band behind the win line")
PY
done
