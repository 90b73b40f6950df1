#!/usr/bin/env bash
# The score's nine digits stand apart in pictures of play at 800 x 600, 1280 x 720 and
# 1920 x 1080: in the HUD reached from the menus (all zeros) and on the win (the warehouse's
# points, the fury's orange; the digits in front of the fury flame are left out). Along the
# digits' row the columns holding a digit's fill, and those holding its fill or outline, fall
# into runs with empty columns between them, one a digit. The mission clock's characters stand
# apart as well. Where the digits lie comes from the same frames' draw lists.
set -euo pipefail
source "$(dirname "$0")/../Support/gl_probe.sh"
game="$1"
inputs="$2"
picture_folder

skip_without_gl "$game"

pictures=()
for size in 800x600 1280x720 1920x1080; do
    "$game" --input-script "$inputs/menu_outpost.txt" --frames 2401 --window-size "$size" \
        --snapshot "2400:hud-$size.png" --draw-list "2400:hud-$size.txt" >out.txt 2>err.txt ||
        { cat err.txt >&2; exit 1; }
    "$game" --play outpost --input-script "$inputs/outpost_win.txt" --frames 1331 --window-size "$size" \
        --snapshot "1330:win-$size.png" --draw-list "1330:win-$size.txt" >out.txt 2>err.txt ||
        { cat err.txt >&2; exit 1; }
    grep -q '^Mission result: won$' out.txt || { echo "the win run at $size did not win" >&2; exit 1; }
    pictures+=("hud-$size" "win-$size")
done

SUPPORT="$support" python3 - "${pictures[@]}" <<'PY'
import os
import re
import sys

sys.path.insert(0, os.environ["SUPPORT"])
from screen_picture import draw_list_texts, read_png


def runs(columns):
    found = []
    for x in sorted(columns):
        if found and x == found[-1][1] + 1:
            found[-1][1] = x
        else:
            found.append([x, x])
    return found


def ink_runs(rows, step, left, right, top, bottom, colour, ring):
    """The runs of columns holding the fill, and those holding the fill or its outline."""
    fill = tuple(int(colour[i:i + 2], 16) for i in (2, 4, 6))
    norm = sum(c * c for c in fill)

    # The fill and its edges are shades of the text's colour (blended into the black ring);
    # the health bar's red corner beside the first digit is not.
    def is_fill(p):
        share = sum(a * b for a, b in zip(p, fill)) / norm
        return share >= 0.5 and sum((a - share * b) ** 2 for a, b in zip(p, fill)) <= 20 * 20

    filled = {(x, y) for y in range(top, bottom) for x in range(left, right)
              if is_fill(rows[y][x * step:x * step + 3])}
    # The outline: near-black pixels within its ring of the fill.
    outline = {(x, y) for y in range(top, bottom) for x in range(left, right)
               if max(rows[y][x * step:x * step + 3]) <= 40
               and any((x + dx, y + dy) in filled for dx in range(-ring, ring + 1) for dy in range(-ring, ring + 1))}
    return runs({x for x, _ in filled}), runs({x for x, _ in filled | outline})


gaps = lambda found: [b[0] - a[1] - 1 for a, b in zip(found, found[1:])]
failed = []
for name in sys.argv[1:]:
    texts = draw_list_texts(f"{name}.txt")
    # The score's digits: one-digit lines of the thin font (slot 1) on one row.
    digits = [(x, y, c) for x, y, slot, c, t in texts if slot == 1 and len(t) == 1 and t.isdigit()]
    if len(digits) != 9 or len({y for _, y, _ in digits}) != 1:
        sys.exit(f"{name}: {len(digits)} score digits on {len({y for _, y, _ in digits})} rows, not nine still ones")
    clock = [(x, y, c, t) for x, y, slot, c, t in texts if slot == 1 and re.fullmatch(r"[0-9]{2}:[0-9]{2}", t)]
    if len(clock) != 1:
        sys.exit(f"{name}: {len(clock)} clock lines in the draw list")
    xs = sorted(x for x, _, _ in digits)
    pitch = (xs[-1] - xs[0]) / 8
    scale = pitch / 21.5
    # The outline is 1.5 reference units wide.
    ring = int(1.5 * scale) + 2
    top = int(digits[0][1])
    bottom = top + int(2 * pitch)
    # The fury flame's picture behind some digits is drawn in the digits' own colours: the digits
    # in front of it are left out, and every digit clear of it must stand apart.
    left, expected = max(int(xs[0] - pitch), 0), 9
    for line in open(f"{name}.txt", encoding="utf-8"):
        mask = re.match(r"^mask \S+ \S+ (\S+) (\S+) (\S+) (\S+) \S+ .*fury_flame", line)
        if mask:
            mx, my, mw, mh = map(float, mask.groups())
            if mx < xs[-1] + pitch and mx + mw > xs[0] - pitch and my < bottom and my + mh > top:
                # Scan from the pen of the first digit clear of it: a digit the flame's edge cuts
                # would add a sliver of a run.
                clear = [x for x in xs if x >= mx + mw]
                left = max(left, int(clear[0]) if clear else int(mx + mw) + 1)
                expected = min(expected, len(clear))
    if expected < 4:
        failed.append(f"{name}: only {expected} digits stand clear of the fury flame")
    cx, cy, clock_colour, clock_text = clock[0]
    clock_bottom = int(cy + 45 * scale)
    width, height, step, rows = read_png(f"{name}.png", max(bottom, clock_bottom))
    fill_runs, outlined_runs = ink_runs(rows, step, left, min(int(xs[-1] + 2 * pitch), width),
                                        top, bottom, digits[0][2], ring)
    print(f"{name}: score rows {top}-{bottom}, fill in {len(fill_runs)} runs (gaps {gaps(fill_runs)}), "
          f"fill and outline in {len(outlined_runs)} runs (gaps {gaps(outlined_runs)})")
    if len(fill_runs) != expected:
        failed.append(f"{name}: the digits' fill shows in {len(fill_runs)} runs of columns, not in {expected} apart")
    if len(outlined_runs) != expected:
        failed.append(f"{name}: the digits' fill and outline show in {len(outlined_runs)} runs of columns, "
                      f"not in {expected} apart")
    # The clock is one line: its characters' fill stands apart too (their outlines may touch).
    clock_runs, _ = ink_runs(rows, step, max(int(cx - 10 * scale), 0), min(int(cx + 150 * scale), width),
                             int(cy), clock_bottom, clock_colour, ring)
    print(f"{name}: clock {clock_text!r} fill in {len(clock_runs)} runs (gaps {gaps(clock_runs)})")
    if len(clock_runs) != len(clock_text):
        failed.append(f"{name}: the clock's fill shows in {len(clock_runs)} runs of columns, "
                      f"not in {len(clock_text)} apart")
if failed:
    sys.exit("\n".join(failed))
PY
