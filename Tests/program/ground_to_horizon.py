"""Checks that the level's ground fills the view below the horizon:
ground_to_horizon.py NAME OUT SCENE VIGNETTE PICTURE...

OUT is the run's output (`unit` and `view` trace lines of --trace-units every half second), SCENE the
level's scene file, VIGNETTE the view's vignette picture (drawn over the whole view, it darkens the
sky towards the edges). Each PICTURE is NAME.FRAME.png, taken after FRAME at a moment the trace saw.
- The player's gunship stays inside the scene's `MissionArea` and over its terrain, and is held at
  each of the area's four edges (within HELD of it) at some time.
- From every place the view is traced, the terrain reaches past the farthest point the view shows
  (its far clip out to the corner of the picture), every way.
- In each picture no pixel lies more than the far clip's band below the horizon in the sky's colour:
  the horizon is the line of level directions of the traced view, the band the angle under which
  the ground at the far clip lies below it (and a little for the view's blur at the mission area's
  edge). At most STRAY of a picture may be sky-coloured below it: the clear colour shows through the
  gunship's own open parts (its engines' rings), a few hundred pixels.
"""
import json
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "Support"))
from screen_picture import FRAME_SECONDS, dds_alpha, picture_view, read_png, traced_view  # noqa: E402

HELD = 30.0
# The sky's clear colour, before the vignette darkens it.
SKY = (140.0, 173.0, 217.0)
STRAY = 0.003
BLUR_DEGREES = 1.5


def is_sky(pixel, shade):
    """Whether the pixel shows the bare sky where the vignette lets through shade of it: its colour,
    and as blue over red as the sky (the far ground's haze is greyer, which the dark edges hide)."""
    expected = [channel * shade for channel in SKY]
    return (all(abs(pixel[i] - expected[i]) <= 4 + 0.05 * expected[i] for i in range(3))
            and pixel[2] - pixel[0] >= 0.7 * (expected[2] - expected[0]))


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def main():
    name, out, scene_file, vignette_file = sys.argv[1:5]
    pictures = sys.argv[5:]
    vignette_width, vignette_height, vignette = dds_alpha(vignette_file)
    scene = json.load(open(scene_file))
    terrain = scene["terrain"]
    low_x, low_y = terrain["origin"]
    high_x = low_x + terrain["sectorSize"] * terrain["sectorCount"][0]
    high_y = low_y + terrain["sectorSize"] * terrain["sectorCount"][1]
    area = next(e for e in scene["entities"] if e.get("key") == "MissionArea")
    area_x, area_y = area["position"][0], area["position"][1]
    half_x, half_y = float(area["variables"]["mLength"]), float(area["variables"]["mWidth"])

    bad = []
    positions, views = [], {}
    for line in open(out):
        f = line.split()
        if len(f) >= 7 and f[0] == "unit" and f[2] == "PlayerEntity":
            positions.append(tuple(map(float, f[4:7])))
        elif view := traced_view(f):
            views[view[0]] = view[1]
    if not positions:
        sys.exit(f"{name}: no unit lines of the gunship in the trace")
    if not views:
        bad.append("no view lines in the trace")

    # Held over the ground, and at each edge of the mission area.
    reached = set()
    for x, y, z in positions:
        dx, dy = x - area_x, y - area_y
        if abs(dx) > half_x + 1.0 or abs(dy) > half_y + 1.0:
            bad.append(f"the gunship flew out of the mission area, to ({x:.0f}, {y:.0f})")
            break
        if not (low_x <= x <= high_x and low_y <= y <= high_y):
            bad.append(f"the gunship flew off the terrain, to ({x:.0f}, {y:.0f})")
            break
        for edge, gap in (("west", dx + half_x), ("east", half_x - dx), ("south", dy + half_y), ("north", half_y - dy)):
            if gap <= HELD:
                reached.add(edge)
    for edge in ("west", "east", "south", "north"):
        if edge not in reached:
            bad.append(f"the gunship was never held at the mission area's {edge} edge")

    # The terrain reaches past the farthest point of every traced view.
    for frame, v in sorted(views.items()):
        eye, fov_x, fov_y, far = v[0:3], v[9], v[10], v[11]
        reach = far * math.sqrt(1 + math.tan(math.radians(fov_x / 2)) ** 2 + math.tan(math.radians(fov_y / 2)) ** 2)
        if eye[0] - reach < low_x or eye[0] + reach > high_x or eye[1] - reach < low_y or eye[1] + reach > high_y:
            bad.append(f"at {frame * FRAME_SECONDS:.2f} s the view from ({eye[0]:.0f}, {eye[1]:.0f}) reaches {reach:.0f}, "
                       f"past the terrain ({low_x:.0f}..{high_x:.0f}, {low_y:.0f}..{high_y:.0f})")
            break

    # No sky below the horizon in the pictures.
    for path in pictures:
        frame, view = picture_view(views, path)
        if view is None:
            bad.append(f"{path}: no view traced at frame {frame}")
            continue
        width, height, step, rows = read_png(path)
        eye, forward, up = view[0:3], view[3:6], view[6:9]
        left = cross(up, forward)
        tan_x, tan_y = math.tan(math.radians(view[9] / 2)), math.tan(math.radians(view[10] / 2))
        # The ground at the far clip lies this far below the horizon (the lowest ground at z 0),
        # and the view's blur may carry the sky a little further.
        band = math.atan2(max(eye[2], 0.0), view[11] * 0.9) + math.radians(BLUR_DEGREES)
        grid = max(2, width // 400)
        sky_below, samples, first = 0, 0, None
        for py in range(0, height, grid):
            sy = 1 - 2 * (py + 0.5) / height
            row, shades = rows[py], vignette[py * vignette_height // height]
            for px in range(0, width, grid):
                samples += 1
                sx = 2 * (px + 0.5) / width - 1
                ray = [forward[i] - sx * tan_x * left[i] + sy * tan_y * up[i] for i in range(3)]
                if math.atan2(-ray[2], math.hypot(ray[0], ray[1])) <= band:
                    continue
                at = px * step
                if is_sky(row[at:at + 3], 1 - shades[px * vignette_width // width] / 255):
                    sky_below += 1
                    first = first or (px, py)
        share = sky_below / samples
        if share > STRAY:
            bad.append(f"{path}: {100 * share:.1f} % of the picture is bare sky below the horizon (first at {first[0]}, "
                       f"{first[1]})")
    if bad:
        sys.exit("\n".join(f"{name}: {b}" for b in bad))
    print(f"{name}: held at every edge; the ground fills {len(pictures)} pictures below the horizon")


if __name__ == "__main__":
    main()
