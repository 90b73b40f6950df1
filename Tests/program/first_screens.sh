#!/usr/bin/env bash
# The first minute as a player sees it, at 800 x 600 and 1920 x 1080, through menu_outpost.txt:
# the first frame already shows the first splash, not an empty sky; each splash shows a mark of
# its own (ink far from its ground, light on dark or dark on light) and no two splashes are alike;
# the game's own splash shows the gunship as a shaded green model, not a flat pictogram; the main menu's scene shows models on its ground, under menu
# lines drawn with their outline; the loading picture is a picture (its rows and its columns
# vary), and the description's band lies on it with its lines inside the band.
set -euo pipefail
source "$(dirname "$0")/../Support/gl_probe.sh"
game="$1"
inputs="$2"
picture_folder

skip_without_gl "$game"

SPLASH_FRAMES=(60 180 300 420)
for size in 800x600 1920x1080; do
    shots=()
    for frame in 0 "${SPLASH_FRAMES[@]}" 640 900; do
        shots+=(--snapshot "$frame:$size-$frame.png" --draw-list "$frame:$size-$frame.txt")
    done
    "$game" --input-script "$inputs/menu_outpost.txt" --window-size "$size" --frames 901 "${shots[@]}" \
        >"out-$size.txt" 2>"err-$size.txt" || { cat "err-$size.txt" >&2; exit 1; }
done

SUPPORT="$support" python3 - "${SPLASH_FRAMES[@]}" <<'PY'
import os
import sys

sys.path.insert(0, os.environ["SUPPORT"])
from screen_picture import DrawList, Picture

SPLASHES = ["quenmark", "harlowind", "tech_logo", "valdrake"]
splash_frames = [int(frame) for frame in sys.argv[1:]]
failures = []


def luminance(rgb):
    return 0.299 * rgb[0] + 0.587 * rgb[1] + 0.114 * rgb[2]


def on_screen(item, picture):
    x0, y0 = max(0, int(item["x"] + 1)), max(0, int(item["y"] + 1))
    x1 = min(picture.width, int(item["x"] + item["w"]))
    y1 = min(picture.height, int(item["y"] + item["h"]))
    return x0, y0, x1, y1


def mask_of(draw_list, ending):
    found = draw_list.masks(ending)
    return found[0] if found else None


for size in ("800x600", "1920x1080"):
    # Each splash: its own picture, its ink far from its ground.
    thumbnails = []
    for index, frame in enumerate(splash_frames):
        picture = Picture(f"{size}-{frame}.png")
        mask = mask_of(DrawList(f"{size}-{frame}.txt"), f"splashscreens\\{SPLASHES[index]}.dds")
        if mask is None or mask["argb"] != 0xFFFFFFFF:
            failures.append(f"{size} frame {frame}: {SPLASHES[index]}.dds not drawn in its own colours")
            continue
        x0, y0, x1, y1 = on_screen(mask, picture)
        step = max(1, (x1 - x0) // 320)
        values = sorted(luminance(picture.pixel(x, y)) for y in range(y0, y1, step) for x in range(x0, x1, step))
        ground = values[len(values) // 2]
        ink = [v for v in values if abs(v - ground) > 90]
        share = len(ink) / len(values)
        if not 0.02 <= share <= 0.45:
            failures.append(f"{size} {SPLASHES[index]}: {share:.1%} of it stands out from its ground {ground:.0f}")
        columns, rows = 32, 18
        thumbnails.append((SPLASHES[index], [
            [sum(picture.pixel(x0 + (x1 - x0) * (cx * 4 + k) // (columns * 4),
                               y0 + (y1 - y0) * (cy * 4 + k) // (rows * 4))[c] for k in range(4)) / 4
             for c in range(3)] for cy in range(rows) for cx in range(columns)]))
    # The first frame: the first splash over the title's black, no pixel of the empty sky.
    first = Picture(f"{size}-0.png")
    if mask_of(DrawList(f"{size}-0.txt"), f"splashscreens\\{SPLASHES[0]}.dds") is None:
        failures.append(f"{size} frame 0: the first splash is not drawn")
    sky = sum(1 for y in range(0, first.height, 7) for x in range(0, first.width, 7)
              if first.pixel(x, y) == (140, 173, 217))
    if sky:
        failures.append(f"{size} frame 0: {sky} samples of the empty light blue sky")

    # The game's splash: above its title, the gunship's green in many shades (a lit model).
    mask = mask_of(DrawList(f"{size}-{splash_frames[3]}.txt"), f"splashscreens\\{SPLASHES[3]}.dds")
    if mask is not None:
        picture = Picture(f"{size}-{splash_frames[3]}.png")
        x0, y0, x1, y1 = on_screen(mask, picture)
        samples = [picture.pixel(x, y) for y in range(y0, y0 + (y1 - y0) * 55 // 100, 2) for x in range(x0, x1, 2)]
        green = sorted(luminance(p) for p in samples if p[1] > p[0] + 4 and p[1] > p[2] + 4 and luminance(p) > 25)
        spread = green[len(green) * 9 // 10] - green[len(green) // 10] if len(green) > 20 else 0
        if len(green) < 0.03 * len(samples) or spread < 20:
            failures.append(f"{size} {SPLASHES[3]}: {len(green)} green samples of {len(samples)}, "
                            f"shades spread over {spread:.0f}: no lit model of the gunship")

    for i, (name_a, a) in enumerate(thumbnails):
        for name_b, b in thumbnails[i + 1:]:
            difference = sum(abs(p[c] - q[c]) for p, q in zip(a, b) for c in range(3)) / (len(a) * 3)
            if difference < 20:
                failures.append(f"{size}: {name_a} and {name_b} look alike (mean difference {difference:.1f})")

    # The main menu: models on the ground below its lines, the lines outlined.
    menu = Picture(f"{size}-640.png")
    lines = DrawList(f"{size}-640.txt")
    below = [menu.pixel(x, y) for y in range(int(menu.height * 0.55), menu.height, 3) for x in range(0, menu.width, 3)]
    not_grass = [p for p in below if not (p[1] > p[0] + 10 and p[1] > p[2] + 10)]
    if len(not_grass) < 0.03 * len(below):
        failures.append(f"{size} menu: the ground below the lines is bare ({len(not_grass)} of {len(below)} samples)")
    texts = [item for item in lines.items if item["kind"] == "text"]
    fills = [t for t in texts if t["argb"] != 0xFF000000]
    outlines = {(t["x"], t["y"], t["text"]) for t in texts if t["argb"] == 0xFF000000}
    if len(fills) < 6 or any((t["x"], t["y"], t["text"]) not in outlines for t in fills):
        failures.append(f"{size} menu: {len(fills)} lines, not all of them on a black outline")

    # The loading screen: a picture, the description's band on it, the lines in the band.
    loading = Picture(f"{size}-900.png")
    screen = DrawList(f"{size}-900.txt")
    shown, band = mask_of(screen, "loading\\outpost.dds"), mask_of(screen, "text_background.dds")
    if shown is None or band is None:
        failures.append(f"{size} loading: picture or description band missing")
        continue
    x0, y0, x1, y1 = on_screen(shown, loading)
    if x1 - x0 < loading.width * 0.95:
        failures.append(f"{size} loading: the picture spans {x1 - x0} of {loading.width} columns")
    # Above and below the description's band, clear of its texts: what the level shows there
    # depends on where its units stand, so the picture is judged on both sides of the band.
    top = max(y0 + 8, min(y1, int(band["y"])))
    bottom = min(y1, max(top, int(band["y"] + band["h"]) + 8))
    clear = list(range(y0, top, 2)) + list(range(bottom, y1, 2))

    def varied(samples):
        values = [luminance(p) for p in samples]
        return max(values) - min(values) > 40
    rows = [varied([loading.pixel(x, y) for x in range(x0, x1, 4)]) for y in clear[::2]]
    columns = [varied([loading.pixel(x, y) for y in clear]) for x in range(x0, x1, 8)]
    if sum(rows) < 0.5 * len(rows) or sum(columns) < 0.5 * len(columns):
        failures.append(f"{size} loading: rows {sum(rows)}/{len(rows)} and columns {sum(columns)}/{len(columns)} vary")
    bx0, by0, bx1, by1 = band["x"], band["y"], band["x"] + band["w"], band["y"] + band["h"]
    if bx0 < shown["x"] or bx1 > shown["x"] + shown["w"] or by0 < shown["y"] or by1 > shown["y"] + shown["h"]:
        failures.append(f"{size} loading: the description's band is not on the picture")
    first = [t for t in screen.items if t["kind"] == "text" and t["text"].startswith("AN ENEMY OUTPOST")]
    if not first:
        failures.append(f"{size} loading: no description")
        continue
    # The description's lines share the first one's left edge.
    for line in (t for t in screen.items if t["kind"] == "text" and t["x"] == first[0]["x"]):
        if not (bx0 <= line["x"] < bx1 and by0 <= line["y"] < by1):
            failures.append(f"{size} loading: '{line['text']}' at {line['x']}, {line['y']} outside its band")

for failure in failures:
    print(failure, file=sys.stderr)
sys.exit(1 if failures else 0)
PY
echo "the splashes, the main menu and the loading picture show what they stand for"
